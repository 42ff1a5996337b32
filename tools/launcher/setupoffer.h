// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QProcess>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

// The first start from the applications menu: the working folder has no database yet. Explains
// what will be installed and what the password protects, asks for the password twice and runs the
// installation step (corvane-setup, the password on its standard input, never in its arguments).
// Accepted once the database is installed.
class frmSetupOffer : public QDialog {
    Q_OBJECT
public:
    frmSetupOffer(QString workDir, QString setupProgram, QWidget* parent = nullptr);

private:
    void install();
    void finished(int exitCode, QProcess::ExitStatus status);
    void showProblem(const QString& text);

    QString m_workDir;
    QString m_setupProgram;
    QLineEdit* m_txtPassword;
    QLineEdit* m_txtRepeat;
    QLabel* m_lblProblem;
    QPushButton* m_btnInstall;
    QPushButton* m_btnCancel;
    QProcess* m_setup = nullptr;
};

} // namespace corvane
