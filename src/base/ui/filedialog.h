// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>

#include <deque>

namespace corvane {

// What a window asked the pilot for: recorded for tests, which check the title, the folder and
// proposed name, and the file types as the pilot would have seen them.
struct FileQuestion {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString start;          // the folder the dialog opens in, or a proposed file in it
    QString filter;         // the file types, ";;" between them
    QString selectedFilter; // the type shown first; empty for the first of the list
    QFileDialog::Options options;
};

// The pilot's answer: a path (empty when cancelled) and the file type chosen.
struct FileAnswer {
    QString path;
    QString filter;
};

// The one way every window asks for a file. The program shows Qt's dialogs; a test queues the
// next answers instead and reads back what was asked, so no dialog is ever shown to it. Without a
// queued answer the real dialog shows, in tests too (a test may drive it as the pilot would).
class FileDialog {
public:
    static FileDialog& instance();

    QString getOpenFileName(QWidget* parent, const QString& title, const QString& start,
                            const QString& filter, QFileDialog::Options options = {});
    QString getSaveFileName(QWidget* parent, const QString& title, const QString& start,
                            const QString& filter, QFileDialog::Options options = {});
    // A dialog the caller has set up beyond what the calls above offer (a help page, a suffix
    // that follows the file type). Runs it modally; the path is empty when cancelled.
    FileAnswer exec(QFileDialog& dialog);

    // For tests: the next dialogs answer these in turn (an empty path cancels).
    void answerNext(const QString& path, const QString& filter = QString());
    // For tests: every question asked since the last reset, oldest first.
    const QList<FileQuestion>& asked() const { return m_asked; }
    // For tests: forgets the questions asked and drops any answer left unused.
    void reset();

private:
    FileDialog() = default;
    bool answered(const FileQuestion& question, FileAnswer& answer);

    std::deque<FileAnswer> m_answers;
    QList<FileQuestion> m_asked;
};

} // namespace corvane
