// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ui/filedialog.h"

namespace corvane {

FileDialog& FileDialog::instance()
{
    static FileDialog dialog;
    return dialog;
}

bool FileDialog::answered(const FileQuestion& question, FileAnswer& answer)
{
    if (m_answers.empty()) {
        return false;
    }
    m_asked << question;
    answer = m_answers.front();
    m_answers.pop_front();
    return true;
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& title, const QString& start,
                                    const QString& filter, QFileDialog::Options options)
{
    FileAnswer answer;
    if (answered({FileQuestion::Kind::Open, title, start, filter, QString(), options}, answer)) {
        return answer.path;
    }
    return QFileDialog::getOpenFileName(parent, title, start, filter, nullptr, options);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& title, const QString& start,
                                    const QString& filter, QFileDialog::Options options)
{
    FileAnswer answer;
    if (answered({FileQuestion::Kind::Save, title, start, filter, QString(), options}, answer)) {
        return answer.path;
    }
    return QFileDialog::getSaveFileName(parent, title, start, filter, nullptr, options);
}

FileAnswer FileDialog::exec(QFileDialog& dialog)
{
    const bool save = dialog.acceptMode() == QFileDialog::AcceptSave;
    const QString proposed = dialog.selectedFiles().value(0);
    FileAnswer answer;
    if (answered({save ? FileQuestion::Kind::Save : FileQuestion::Kind::Open, dialog.windowTitle(),
                  proposed.isEmpty() ? dialog.directory().absolutePath() : proposed,
                  dialog.nameFilters().join(QStringLiteral(";;")), dialog.selectedNameFilter(),
                  dialog.options()},
                 answer)) {
        return answer;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {dialog.selectedFiles().first(), dialog.selectedNameFilter()};
}

void FileDialog::answerNext(const QString& path, const QString& filter)
{
    m_answers.push_back({path, filter});
}

void FileDialog::reset()
{
    m_answers.clear();
    m_asked.clear();
}

} // namespace corvane
