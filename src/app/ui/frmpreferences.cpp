// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/frmpreferences.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/preferences.h"
#include "base/prompter.h"
#include "base/settings.h"
#include "base/ui/filedialog.h"
#include "base/ui/helpwindow.h"
#include "base/ui/placement.h"
#include "base/ui/uppercase.h"
#include "db/navdatabase.h"
#include "flightlog/mapbackground.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

void selectEntry(QComboBox* box, const QString& text)
{
    // No entry equal to the value: nothing selected.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

frmPreferences::frmPreferences(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_txtDefaultFIR(new QLineEdit(this)), m_txtDefaultTaxiOut(new QLineEdit(this)),
      m_cmbPlane(new QComboBox(this)), m_txtDefFL(new QLineEdit(this)),
      m_cmbPower(new QComboBox(this)), m_txtDefTransAlt(new QLineEdit(this)),
      m_txtMapBackground(new QLineEdit(this)),
      m_btnMapBackground(new QPushButton(QStringLiteral("&Browse..."), this)),
      m_btnOK(new QPushButton(tr("OK"), this)), m_btnCancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("frmPreferences"));
    HelpWindow::setPageFor(this, QStringLiteral("preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    m_txtDefaultFIR->setObjectName(QStringLiteral("txtDefaultFIR"));
    m_txtDefaultTaxiOut->setObjectName(QStringLiteral("txtDefaultTaxiOut"));
    m_cmbPlane->setObjectName(QStringLiteral("cmbPlane"));
    m_txtDefFL->setObjectName(QStringLiteral("txtDefFL"));
    m_cmbPower->setObjectName(QStringLiteral("cmbPower"));
    m_txtDefTransAlt->setObjectName(QStringLiteral("txtDefTransAlt"));
    m_txtMapBackground->setObjectName(QStringLiteral("txtMapBackground"));
    m_txtMapBackground->setPlaceholderText(QStringLiteral("none"));
    m_txtMapBackground->setToolTip(QStringLiteral(
        "Coastlines and borders drawn behind the route map: a shapefile (.shp) of lines or areas "
        "in degrees, such as Natural Earth's. Empty for none."));
    m_txtMapBackground->setText(ctx.settings.value(SettingKey::MapBackground));
    m_btnMapBackground->setObjectName(QStringLiteral("btnMapBackground"));
    m_btnMapBackground->setAutoDefault(false);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    typeInUpperCase(m_txtDefaultFIR);
    m_cmbPower->addItems({QStringLiteral("High Power"), QStringLiteral("Low Power")});
    fillPlanes();
    showValues(Preferences::load(ctx.settings));

    // Esc reaches QDialog::reject() as the Cancel button does.
    m_btnOK->setDefault(true);
    m_btnCancel->setAutoDefault(false);

    buildLayout();

    connect(m_btnOK, &QPushButton::clicked, this, &frmPreferences::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnMapBackground, &QPushButton::clicked, this, [this] {
        const QString chosen = FileDialog::instance().getOpenFileName(
            this, QStringLiteral("Map Background"),
            QFileInfo(m_txtMapBackground->text()).absolutePath(),
            QStringLiteral("Shapefiles (*.shp)"));
        if (!chosen.isEmpty()) {
            m_txtMapBackground->setText(chosen);
        }
    });

    adjustSize();
    centreOnScreen(this);
}

void frmPreferences::buildLayout()
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Default FIR for new waypoints"), m_txtDefaultFIR);
    form->addRow(QStringLiteral("Default taxi out time for new ADs"), m_txtDefaultTaxiOut);
    form->addRow(QStringLiteral("Default AC for new routes"), m_cmbPlane);
    form->addRow(QStringLiteral("Default Flight Level for new routes"), m_txtDefFL);
    form->addRow(QStringLiteral("Default Power Setting for new routes"), m_cmbPower);
    form->addRow(QStringLiteral("Default transition altitude"), m_txtDefTransAlt);
    auto* background = new QHBoxLayout;
    background->addWidget(m_txtMapBackground, 1);
    background->addWidget(m_btnMapBackground);
    form->addRow(QStringLiteral("Route map background"), background);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void frmPreferences::fillPlanes()
{
    try {
        // Table order, as the rows were stored; the unique index on registration would otherwise
        // let the engine hand them back sorted.
        const RowSet rows =
            m_ctx.db.query(QStringLiteral("SELECT registration FROM acdata ORDER BY rowid"));
        for (const Row& row : rows) {
            m_cmbPlane->addItem(row.text(QStringLiteral("registration")));
        }
    } catch (const Error&) {
        // An unreadable aircraft table leaves the list empty; the other fields still work.
    }
}

void frmPreferences::showValues(const Preferences& p)
{
    m_txtDefaultFIR->setText(p.defFIR);
    m_txtDefaultTaxiOut->setText(p.defTaxi);
    selectEntry(m_cmbPlane, p.defAC);
    m_txtDefFL->setText(p.defFL);
    selectEntry(m_cmbPower, p.defCruise);
    m_txtDefTransAlt->setText(p.defTransAlt);
}

Preferences frmPreferences::fields() const
{
    Preferences p;
    p.defFIR = m_txtDefaultFIR->text();
    p.defTaxi = m_txtDefaultTaxiOut->text();
    p.defAC = m_cmbPlane->currentText();
    p.defFL = m_txtDefFL->text();
    p.defCruise = m_cmbPower->currentText();
    p.defTransAlt = m_txtDefTransAlt->text();
    return p;
}

void frmPreferences::accept()
{
    const QString background = m_txtMapBackground->text().trimmed();
    if (!background.isEmpty()) {
        try {
            cachedMapBackground(background);
        } catch (const Error& e) {
            m_ctx.prompter.message(e.description() +
                                       QStringLiteral("\n\nChoose another file, or leave the "
                                                      "field empty for a map without background."),
                                   MessageIcon::Exclamation);
            m_txtMapBackground->setFocus();
            return;
        } catch (const std::bad_alloc&) {
            m_ctx.prompter.message(QStringLiteral("The map background is too large to be read."),
                                   MessageIcon::Exclamation);
            return;
        }
    }
    if (background != m_ctx.settings.value(SettingKey::MapBackground)) {
        m_ctx.settings.setValue(SettingKey::MapBackground, background);
    }
    const Preferences p = fields();
    p.save(m_ctx.settings);
    m_ctx.preferences = p;
    QDialog::accept();
}

} // namespace corvane
