// SPDX-License-Identifier: GPL-3.0-or-later
#include "setupoffer.h"

#include "base/secretstore.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmSetupOffer::frmSetupOffer(QString workDir, QString setupProgram, QWidget* parent)
    : QDialog(parent), m_workDir(std::move(workDir)), m_setupProgram(std::move(setupProgram)),
      m_txtPassword(new QLineEdit(this)), m_txtRepeat(new QLineEdit(this)),
      m_lblProblem(new QLabel(this)), m_btnInstall(new QPushButton(tr("&Install"), this)),
      m_btnCancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("frmSetupOffer"));
    setWindowTitle(QStringLiteral("Set Up Corvane"));

    auto* intro = new QLabel(
        QStringLiteral(
            "<p>Corvane keeps your waypoints, aircraft, procedures and routes in one database, "
            "which is not installed yet. It will be installed in<br><b>%1</b><br>with a few "
            "sample aerodromes, navaids, procedures and the aircraft XXABC (sample data, not "
            "for navigation).</p>"
            "<p>The database file is encrypted with the password you choose here. Corvane keeps "
            "the password in your desktop keyring, so you do not type it at every start. Anyone "
            "who has both the file and the password can read your data; a copy of the file "
            "alone cannot be read.</p>")
            .arg(QDir::toNativeSeparators(m_workDir).toHtmlEscaped()),
        this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);

    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtRepeat->setObjectName(QStringLiteral("txtRepeat"));
    for (QLineEdit* field : {m_txtPassword, m_txtRepeat}) {
        field->setEchoMode(QLineEdit::Password);
    }
    m_lblProblem->setObjectName(QStringLiteral("lblProblem"));
    m_lblProblem->setWordWrap(true);
    m_lblProblem->setStyleSheet(QStringLiteral("color: #a00000"));
    m_lblProblem->hide();
    m_btnInstall->setObjectName(QStringLiteral("btnInstall"));
    m_btnInstall->setDefault(true);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QFormLayout();
    fields->addRow(QStringLiteral("&Password:"), m_txtPassword);
    fields->addRow(QStringLiteral("&Repeat password:"), m_txtRepeat);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_btnInstall, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_btnCancel, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(m_lblProblem);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());

    connect(m_btnInstall, &QPushButton::clicked, this, &frmSetupOffer::install);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSetupOffer::install()
{
    if (m_txtPassword->text().isEmpty()) {
        showProblem(QStringLiteral("Please choose a password for the database."));
        return;
    }
    if (m_txtPassword->text() != m_txtRepeat->text()) {
        showProblem(QStringLiteral("The two passwords differ. Please type the same password "
                                   "twice."));
        return;
    }
    m_lblProblem->hide();
    m_btnInstall->setEnabled(false);
    m_btnCancel->setEnabled(false);

    m_setup = new QProcess(this);
    m_setup->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_setup, &QProcess::finished, this, &frmSetupOffer::finished);
    connect(m_setup, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            finished(-1, QProcess::CrashExit);
        }
    });
    m_setup->start(m_setupProgram, {QStringLiteral("--password-stdin"), m_workDir});
    m_setup->write(m_txtPassword->text().toUtf8() + '\n');
    m_setup->closeWriteChannel();
    m_txtPassword->clear();
    m_txtRepeat->clear();
}

void frmSetupOffer::finished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_setup) {
        return; // a failed start reports both an error and, on some versions, a finish
    }
    const QString output = QString::fromLocal8Bit(m_setup->readAll()).trimmed();
    const QString started = m_setup->errorString();
    const bool startedAtAll = m_setup->error() != QProcess::FailedToStart;
    m_setup->deleteLater();
    m_setup = nullptr;
    if (status == QProcess::NormalExit && exitCode == 0) {
        accept();
        return;
    }
    m_btnInstall->setEnabled(true);
    m_btnCancel->setEnabled(true);
    if (status == QProcess::NormalExit && exitCode == SetupExitKeychainConflict) {
        // Setup's own text names a command-line option; here the way out is the password.
        showProblem(QStringLiteral(
            "Your keyring already holds the password of another Corvane database, probably "
            "another working folder's, and Corvane keeps one password there. Type that same "
            "password to use it for this folder too; a different one would stop the other "
            "folder from opening. Nothing was installed."));
        return;
    }
    showProblem(startedAtAll
                    ? QStringLiteral("The database could not be installed:\n%1")
                          .arg(output.isEmpty() ? QStringLiteral("(no reason given)") : output)
                    : QStringLiteral("The installation step %1 could not be started: %2")
                          .arg(m_setupProgram, started));
}

void frmSetupOffer::showProblem(const QString& text)
{
    m_lblProblem->setText(text);
    m_lblProblem->show();
    // Grown to hold the message, so that the explanation above is not squeezed out of sight.
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height()) {
        resize(width(), needed);
    }
    m_txtPassword->setFocus();
}

} // namespace corvane
