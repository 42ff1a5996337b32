// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/frmwpdata.h"

#include "base/appcontext.h"
#include "base/ui/controls.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/selectall.h"
#include "base/ui/uppercase.h"
#include "refdata/ui/coordinatefield.h"
#include "refdata/variationcheck.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Wide enough for the given number of typical characters.
int widthFor(const QWidget* field, int characters)
{
    return QFontMetrics(field->font()).horizontalAdvance(QLatin1Char('W')) * characters + 12;
}

} // namespace

frmWPdata::frmWPdata(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx),
      m_txtWPName(lineEdit("txtWPName", this)), m_txtFIR(lineEdit("txtFIR", this)),
      m_txtICAOname(lineEdit("txtICAOname", this)), m_cmbWPType(new QComboBox(this)),
      m_mskLat(new CoordinateField(CoordinateField::Kind::Latitude, this)),
      m_mskLon(new CoordinateField(CoordinateField::Kind::Longitude, this)),
      m_txtElev(lineEdit("txtElev", this)),
      m_mskVar(new CoordinateField(CoordinateField::Kind::Variation, this)),
      m_btnVarFromModel(new QPushButton(QStringLiteral("&From model"), this)),
      m_txtNavIdent(lineEdit("txtNavIdent", this)), m_txtFreq(lineEdit("txtFreq", this)),
      m_txtTranAlt(lineEdit("txtTranAlt", this)), m_txtMSA(lineEdit("txtMSA", this)),
      m_txtTaxiOut(lineEdit("txtTaxiOut", this)), m_txtOther(new QPlainTextEdit(this)),
      m_btnOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_btnApply(new QPushButton(QStringLiteral("&Apply"), this)),
      m_btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmWPdata"));
    HelpWindow::setPageFor(this, QStringLiteral("waypointedit"));
    setModal(true);
    setUpFields();
    QGridLayout* grid = buildGrid();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnApply);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnOK, &QPushButton::clicked, this, &frmWPdata::okClicked);
    connect(m_btnApply, &QPushButton::clicked, this, &frmWPdata::applyClicked);
    connect(m_btnVarFromModel, &QPushButton::clicked, this, &frmWPdata::variationFromModel);
    // Esc reaches QDialog::reject() as this button does; what Apply stored stays stored.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setNewWaypoint(WaypointFields());
}

void frmWPdata::setUpFields()
{
    m_cmbWPType->setObjectName(QStringLiteral("cmbWPType"));
    m_cmbWPType->addItems({QStringLiteral("AD"), QStringLiteral("Nav"), QStringLiteral("Rep")});
    m_txtOther->setObjectName(QStringLiteral("txtOther"));
    m_txtOther->setTabChangesFocus(true);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnApply->setObjectName(QStringLiteral("btnApply"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnOK->setDefault(true);
    m_btnVarFromModel->setObjectName(QStringLiteral("btnVarFromModel"));
    m_btnVarFromModel->setAutoDefault(false);
    m_btnVarFromModel->setToolTip(
        QStringLiteral("Fill in the variation of the World Magnetic Model at the latitude and "
                       "longitude typed above, for today"));

    for (QLineEdit* edit : {m_txtFIR, m_txtICAOname, m_txtNavIdent, m_txtFreq, m_txtMSA}) {
        typeInUpperCase(edit);
    }
    for (QWidget* field : std::initializer_list<QWidget*>{
             m_txtWPName, m_txtFIR, m_txtICAOname, m_mskLat, m_mskLon, m_txtElev, m_mskVar,
             m_txtNavIdent, m_txtFreq, m_txtTranAlt, m_txtMSA, m_txtTaxiOut, m_txtOther}) {
        selectAllOnFocus(field);
    }

    m_txtWPName->setMinimumWidth(widthFor(m_txtWPName, 24));
    for (CoordinateField* f : {m_mskLat, m_mskLon, m_mskVar}) {
        f->setFixedWidth(widthFor(f, f->inputMask().indexOf(QLatin1Char(';'))));
    }
    m_txtOther->setFixedHeight(QFontMetrics(m_txtOther->font()).lineSpacing() * 4 + 12);
}

// One captioned row per field, with the coordinate formats beside their fields.
QGridLayout* frmWPdata::buildGrid()
{
    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char* labelName, const char* caption, QWidget* field,
                      const QString& hint = {}, QWidget* beside = nullptr) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(field);
        const bool multiLine = qobject_cast<QPlainTextEdit*>(field) != nullptr;
        grid->addWidget(label, row, 0,
                        Qt::AlignLeft | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
        if (hint.isEmpty()) {
            grid->addWidget(field, row, 1, 1, 2);
        } else {
            grid->addWidget(field, row, 1, Qt::AlignLeft);
            auto* after = new QHBoxLayout;
            after->addWidget(new QLabel(hint, this));
            if (beside) {
                after->addWidget(beside);
            }
            after->addStretch();
            grid->addLayout(after, row, 2);
        }
        ++row;
    };
    using Kind = CoordinateField::Kind;
    addRow("lblWPName", "Name of Waypoint", m_txtWPName);
    addRow("lblFIR", "Flight Information Region", m_txtFIR);
    addRow("lblICAOname", "ICAO Location Identifier", m_txtICAOname);
    addRow("lblWPType", "Type of waypoint", m_cmbWPType);
    addRow("lblLat", "Latitude", m_mskLat, CoordinateField::formatHint(Kind::Latitude));
    addRow("lblLon", "Longitude", m_mskLon, CoordinateField::formatHint(Kind::Longitude));
    addRow("lblElev", "Elevation", m_txtElev);
    addRow("lblVar", "Variation", m_mskVar, CoordinateField::formatHint(Kind::Variation),
           m_btnVarFromModel);
    addRow("lblNavIdent", "Nav-Aid Identifier", m_txtNavIdent);
    addRow("lblFreq", "Frequency", m_txtFreq);
    addRow("lblTranAlt", "Transition Altitude", m_txtTranAlt);
    addRow("lblMSA", "Minimum sector Altitude", m_txtMSA);
    addRow("lblTaxiOut", "Average taxi out time", m_txtTaxiOut);
    addRow("lblOther", "Other Information", m_txtOther);
    grid->setColumnStretch(2, 1);
    return grid;
}

void frmWPdata::setNewWaypoint(const WaypointFields& defaults)
{
    m_mode = WaypointSaveMode::Add;
    setWindowTitle(QStringLiteral("Enter Data for New Waypoint"));
    m_btnOK->setText(QStringLiteral("&OK"));
    m_btnApply->setEnabled(false);
    m_txtFIR->setEnabled(true);
    m_txtICAOname->setEnabled(true);
    showFields(defaults);
}

void frmWPdata::setStoredWaypoint(const WaypointKey& key, const WaypointFields& stored)
{
    m_mode = WaypointSaveMode::Modify;
    setWindowTitle(QStringLiteral("Modify Data for ") + key.ident + QStringLiteral(" in ") +
                   key.fir + QStringLiteral(" FIR"));
    m_btnOK->setText(QStringLiteral("&Modify"));
    m_btnApply->setEnabled(true);
    showFields(stored);
    // The key of the row: shown, never changed here.
    m_txtFIR->setText(key.fir);
    m_txtICAOname->setText(key.ident);
    m_txtFIR->setEnabled(false);
    m_txtICAOname->setEnabled(false);
}

void frmWPdata::showFields(const WaypointFields& f)
{
    m_txtWPName->setText(f.name);
    m_txtFIR->setText(f.fir);
    m_txtICAOname->setText(f.ident);
    m_storedType = f.type;
    m_cmbWPType->setCurrentIndex(
        m_cmbWPType->findText(f.type, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_mskLat->setText(f.latitude);
    m_mskLon->setText(f.longitude);
    m_txtElev->setText(f.elevation);
    m_mskVar->setText(f.variation);
    m_txtNavIdent->setText(f.navAidIdent);
    m_txtFreq->setText(f.freq);
    m_txtTranAlt->setText(f.tranAlt);
    m_txtMSA->setText(f.msa);
    m_txtTaxiOut->setText(f.taxiOut);
    m_txtOther->setPlainText(f.other);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        edit->setCursorPosition(0);
    }
}

WaypointFields frmWPdata::fields() const
{
    WaypointFields f;
    f.name = m_txtWPName->text();
    f.fir = m_txtFIR->text();
    f.ident = m_txtICAOname->text();
    f.type = m_cmbWPType->currentIndex() >= 0 ? m_cmbWPType->currentText() : m_storedType;
    f.latitude = m_mskLat->maskedText();
    f.longitude = m_mskLon->maskedText();
    f.elevation = m_txtElev->text();
    f.variation = m_mskVar->maskedText();
    f.navAidIdent = m_txtNavIdent->text();
    f.freq = m_txtFreq->text();
    f.tranAlt = m_txtTranAlt->text();
    f.msa = m_txtMSA->text();
    f.taxiOut = m_txtTaxiOut->text();
    f.other = m_txtOther->toPlainText();
    return f;
}

bool frmWPdata::save()
{
    bool saved = false;
    guarded(m_ctx.prompter,
            [&] { saved = SaveWaypoint(m_ctx.db, m_ctx.prompter, m_mode, fields()); });
    return saved;
}

void frmWPdata::okClicked()
{
    if (save()) {
        accept();
    }
}

void frmWPdata::applyClicked()
{
    save();
}

// Fills the field only; the pilot may still change it, and nothing is saved until OK or Apply.
void frmWPdata::variationFromModel()
{
    guarded(m_ctx.prompter, [this] {
        const QDate date = m_modelDate.isValid() ? m_modelDate : QDate::currentDate();
        const std::optional<QString> text = modelVariationText(
            m_mskLat->maskedText(), m_mskLon->maskedText(), date, m_ctx.prompter);
        if (text) {
            m_mskVar->setText(*text);
        }
    });
}

} // namespace corvane
