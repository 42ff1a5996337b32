// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace corvane {

struct AppContext;
class ProgramFilter;

// Asks for the web browser's program when the Browser setting does not start: a volume list, a
// folder list and a list of the programs in the chosen folder. OK tries the chosen program on the
// maker's web page and keeps it under Browser when it starts.
class frmLocate : public QDialog {
    Q_OBJECT
public:
    explicit frmLocate(AppContext& ctx, QWidget* parent = nullptr);

    // The chosen path, as the label shows it.
    QString path() const { return m_path; }

private:
    void setUpModels();
    void buildLayout();
    void startInWorkingFolder();
    void driveChanged(int index);
    void directoryChanged(const QModelIndex& current);
    void fileChanged(const QModelIndex& current);
    void showDirectory(const QString& dir);
    void setPath(const QString& path);
    void tryBrowser();

    AppContext& m_ctx;
    QComboBox* m_cmbDrive;
    QTreeView* m_lstDir;
    QListView* m_lstFile;
    QLabel* m_lblPath;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    QFileSystemModel* m_dirModel;
    QFileSystemModel* m_fileModel;
    ProgramFilter* m_fileFilter;
    QString m_path;
};

// Opens the maker's web page with the configured browser; when that browser does not start, lets
// the pilot choose another with frmLocate (modal).
void showMakerWebPage(AppContext& ctx, QWidget* parent);

} // namespace corvane
