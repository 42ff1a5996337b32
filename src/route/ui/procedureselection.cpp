// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/procedureselection.h"

#include "base/appcontext.h"
#include "base/prompter.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/placement.h"
#include "refdata/ui/frmsidstar.h"
#include "route/ui/frmrouteeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace corvane {

namespace {

constexpr auto kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

QString missingMessage(ProcedureType type)
{
    const QString t = procedureTypeName(type);
    return QStringLiteral("This route had a predefined %1 that no longer exists in the %1 "
                          "database. Substituting %2 for %1")
        .arg(t, genericProcedure(type));
}

} // namespace

ProcedureSelection::ProcedureSelection(AppContext& ctx, ProcedureType type, Qt::WindowFlags flags,
                                       QWidget* parent)
    : QDialog(parent, flags), m_ctx(ctx), m_type(type), m_cmbName(new QComboBox(this)),
      m_txtLength(new QLineEdit(this)),
      m_lblAdd(new QLabel(QStringLiteral("Add distance to direct track"), this)),
      m_chkAdd(new QCheckBox(this)), m_lblAD(new QLabel(this)),
      m_btnOK(new QPushButton(QStringLiteral("&OK"), this)),
      m_btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    const QString t = procedureTypeName(type);
    setWindowTitle(QStringLiteral("Enter %1 data").arg(t));
    setModal(true);
    m_cmbName->setObjectName(QStringLiteral("cmbName"));
    m_txtLength->setObjectName(QStringLiteral("txtLength"));
    m_lblAdd->setObjectName(QStringLiteral("lblAdd"));
    m_chkAdd->setObjectName(QStringLiteral("chkAdd"));
    m_lblAD->setObjectName(QStringLiteral("lblAD"));
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_lblAD->hide();
    m_btnOK->setDefault(true);
    m_btnCancel->setAutoDefault(false);
    m_chkAdd->setChecked(true);
    m_lblAdd->setBuddy(m_chkAdd);

    const QFontMetrics fm(font());
    // Room for a long procedure name; the length is a few digits.
    m_cmbName->setMinimumWidth(fm.horizontalAdvance(QString(22, QLatin1Char('W'))));
    m_cmbName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_txtLength->setMaximumWidth(fm.horizontalAdvance(QString(8, QLatin1Char('9'))) + 12);

    auto* nameLabel = new QLabel(t + QStringLiteral(" name"), this);
    nameLabel->setObjectName(QStringLiteral("lblName"));
    nameLabel->setBuddy(m_cmbName);
    auto* lengthLabel = new QLabel(t + QStringLiteral(" length in NM"), this);
    lengthLabel->setObjectName(QStringLiteral("lblLength"));
    lengthLabel->setBuddy(m_txtLength);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_cmbName, 0, 1);
    grid->addWidget(lengthLabel, 1, 0);
    grid->addWidget(m_txtLength, 1, 1, Qt::AlignLeft);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_lblAdd);
    addRow->addWidget(m_chkAdd);
    addRow->addStretch();
    grid->addLayout(addRow, 2, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_lblAD);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A pick by the pilot, also of the entry already shown: the database's length comes back.
    connect(m_cmbName, &QComboBox::activated, this, &ProcedureSelection::select);
    connect(m_btnOK, &QPushButton::clicked, this, &ProcedureSelection::okClicked);
    // Esc and, for the STAR, the close box reach QDialog::reject() as this button does.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_cmbName->installEventFilter(this);
    HelpWindow::setPageFor(this, QStringLiteral("sidstar"));
}

void ProcedureSelection::fillList()
{
    m_cmbName->clear();
    const QString aerodrome = choiceAerodrome(m_ctx.db, m_type);
    m_lblAD->setText(aerodrome);
    m_cmbName->addItems(procedureChoices(m_ctx.db, m_type, aerodrome));
    m_cmbName->setCurrentIndex(-1);
}

void ProcedureSelection::load()
{
    fillList();
    const ProcedureChoice stored = readProcedureChoice(m_ctx.db, m_type);
    if (stored.name != genericProcedure(m_type)) {
        setFieldsEnabled(false);
    }
    // Case counts: a name that differs in letter case is another procedure.
    int index = -1;
    for (int i = 0; i < m_cmbName->count(); ++i) {
        if (m_cmbName->itemText(i) == stored.name) {
            index = i;
            break;
        }
    }
    if (index >= 0) {
        m_cmbName->setCurrentIndex(index);
        select(index);
    } else {
        m_cmbName->setCurrentIndex(0);
        select(0);
        m_ctx.prompter.message(missingMessage(m_type), MessageIcon::Information);
    }
    // What the route stored wins over what the selection put in: a length changed in the
    // database since shows only when the pilot picks the procedure again.
    m_txtLength->setText(stored.length);
    m_chkAdd->setChecked(stored.add);
}

void ProcedureSelection::select(int index)
{
    if (index < 0) {
        return;
    }
    if (index == 0) {
        setFieldsEnabled(true);
        m_chkAdd->setChecked(true);
        m_txtLength->setText(QStringLiteral("0"));
        return;
    }
    setFieldsEnabled(false);
    m_chkAdd->setChecked(false);
    // A length that cannot be read leaves the box as it is, without a word.
    try {
        const QString length =
            procedureLength(m_ctx.db, {m_type, m_lblAD->text(), m_cmbName->itemText(index)});
        if (!length.isEmpty()) {
            m_txtLength->setText(length);
        }
    } catch (const Error&) {
    }
}

void ProcedureSelection::setFieldsEnabled(bool enabled)
{
    m_txtLength->setEnabled(enabled);
    m_chkAdd->setEnabled(enabled);
    m_lblAdd->setEnabled(enabled);
}

void ProcedureSelection::okClicked()
{
    if (m_cmbName->currentIndex() < 0) {
        m_ctx.prompter.message(
            QStringLiteral("You must define something as a %1").arg(procedureTypeName(m_type)),
            MessageIcon::Exclamation);
        return;
    }
    const ProcedureChoice choice{m_cmbName->currentText(), m_txtLength->text(),
                                 m_chkAdd->isChecked()};
    bool saved = false;
    guarded(m_ctx.prompter,
            [&] { saved = saveProcedureChoice(m_ctx.db, m_ctx.prompter, m_type, choice); });
    if (saved) {
        accept();
    }
}

void ProcedureSelection::openProcedureDatabase()
{
    corvane::openProcedureDatabase(m_ctx, this);
    guarded(m_ctx.prompter, [this] {
        fillList();
        m_cmbName->setCurrentIndex(0);
        select(0);
    });
}

bool ProcedureSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cmbName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        openProcedureDatabase();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ProcedureSelection::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
}

frmSID::frmSID(AppContext& ctx, QWidget* parent)
    : ProcedureSelection(ctx, ProcedureType::SID, kDialogFlags, parent)
{
    setObjectName(QStringLiteral("frmSID"));
}

frmSTAR::frmSTAR(AppContext& ctx, QWidget* parent)
    : ProcedureSelection(ctx, ProcedureType::STAR,
                         kDialogFlags | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                         parent)
{
    setObjectName(QStringLiteral("frmSTAR"));
}

bool chooseProcedure(AppContext& ctx, ProcedureType type, QWidget* parent)
{
    std::unique_ptr<ProcedureSelection> dialog;
    if (type == ProcedureType::SID) {
        dialog = std::make_unique<frmSID>(ctx, parent);
    } else {
        dialog = std::make_unique<frmSTAR>(ctx, parent);
    }
    if (!guarded(ctx.prompter, [&] { dialog->load(); })) {
        return false;
    }
    return dialog->exec() == QDialog::Accepted;
}

void installProcedureCommands(frmRouteEditor& editor, AppContext& ctx)
{
    const std::pair<ProcedureType, EditorCommand> commands[] = {
        {ProcedureType::SID, EditorCommand::PrelsSID},
        {ProcedureType::STAR, EditorCommand::PrelsSTAR}};
    for (const auto& [type, item] : commands) {
        editor.setCommand(item, [&editor, &ctx, type = type] {
            if (chooseProcedure(ctx, type, &editor)) {
                if (type == ProcedureType::SID) {
                    guarded(ctx.prompter, [&] {
                        editor.state().sidLength =
                            readProcedureChoice(ctx.db, ProcedureType::SID).length;
                    });
                }
                editor.refreshGrid();
            }
            editor.recalculate();
        });
    }
}

} // namespace corvane
