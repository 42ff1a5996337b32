// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/frmlocate.h"

#include "app/browser.h"
#include "base/appcontext.h"
#include "base/prompter.h"
#include "base/settings.h"
#include "base/ui/placement.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace corvane {

namespace {

const QString kStartFailedText = QStringLiteral("Error starting browser, Please try again");

// The volumes to choose from: drives on Windows, mount points elsewhere.
QStringList volumeRoots()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && QDir(volume.rootPath()).exists() &&
            !roots.contains(volume.rootPath())) {
            roots << volume.rootPath();
        }
    }
    roots.sort();
    return roots;
}

} // namespace

// Keeps the programs of the listed folder: the files the user may run. Every other row passes, so
// that the chain of folders down to the listed one stays reachable. (The source model lists
// folders too: with files only, it drops that chain once it has the folders' details.)
class ProgramFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFolder(const QString& folder)
    {
        m_folder = folder;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        if (files->filePath(parent) != m_folder) {
            return true;
        }
        // Asked of the file itself: the model may not have its details yet.
        const QFileInfo info(files->filePath(files->index(row, 0, parent)));
        return info.isFile() && info.isExecutable();
    }

private:
    QString m_folder;
};

frmLocate::frmLocate(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_cmbDrive(new QComboBox(this)), m_lstDir(new QTreeView(this)),
      m_lstFile(new QListView(this)), m_lblPath(new QLabel(this)),
      m_btnOK(new QPushButton(tr("OK"), this)), m_btnCancel(new QPushButton(tr("Cancel"), this)),
      m_dirModel(new QFileSystemModel(this)), m_fileModel(new QFileSystemModel(this)),
      m_fileFilter(new ProgramFilter(this))
{
    setObjectName(QStringLiteral("frmLocate"));
    setWindowTitle(QStringLiteral("Cannot Find Your Web Browser"));
    m_cmbDrive->setObjectName(QStringLiteral("cmbDrive"));
    m_lstDir->setObjectName(QStringLiteral("lstDir"));
    m_lstFile->setObjectName(QStringLiteral("lstFile"));
    m_lblPath->setObjectName(QStringLiteral("lblPath"));
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    setUpModels();
    buildLayout();
    startInWorkingFolder();

    connect(m_cmbDrive, &QComboBox::currentIndexChanged, this, &frmLocate::driveChanged);
    connect(m_lstDir->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmLocate::directoryChanged);
    connect(m_lstFile->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmLocate::fileChanged);
    connect(m_btnOK, &QPushButton::clicked, this, &frmLocate::tryBrowser);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(sizeHint().expandedTo(QSize(520, 400)));
    centreOnScreen(this);
}

// Folders on the left, the folder's programs and subfolders on the right.
void frmLocate::setUpModels()
{
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_lstDir->setModel(m_dirModel);
    m_lstDir->setHeaderHidden(true);
    for (int column = 1; column < m_dirModel->columnCount(); ++column) {
        m_lstDir->hideColumn(column);
    }

    m_fileModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
#if defined(Q_OS_WIN)
    m_fileModel->setNameFilters({QStringLiteral("*.exe")});
    m_fileModel->setNameFilterDisables(false);
#endif
    m_fileFilter->setSourceModel(m_fileModel);
    m_lstFile->setModel(m_fileFilter);
}

void frmLocate::buildLayout()
{
    auto* lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setText(
        QStringLiteral("Corvane was unable to locate a Web  Browser, please specify a path to it"));

    m_lblPath->setTextFormat(Qt::PlainText);
    m_lblPath->setWordWrap(true);
    auto* fraPath = new QGroupBox(QStringLiteral("Current Path"), this);
    fraPath->setObjectName(QStringLiteral("fraPath"));
    auto* pathLayout = new QVBoxLayout(fraPath);
    pathLayout->addWidget(m_lblPath);

    m_btnOK->setDefault(true);
    m_btnCancel->setAutoDefault(false);

    auto* lists = new QGridLayout;
    lists->addWidget(m_cmbDrive, 0, 0);
    lists->addWidget(m_lstDir, 1, 0);
    lists->addWidget(m_lstFile, 0, 1, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addLayout(lists);
    layout->addWidget(fraPath);
    layout->addLayout(buttons);
}

void frmLocate::startInWorkingFolder()
{
    // Start in the working folder, on the volume that holds it.
    const QString start = QDir::currentPath();
    // Where the mount table cannot say (inside a chroot, say), the file system's root serves.
    QString startRoot = QStorageInfo(start).rootPath();
    if (startRoot.isEmpty()) {
        startRoot = QDir::rootPath();
    }
    QStringList roots = volumeRoots();
    if (!roots.contains(startRoot)) {
        roots.prepend(startRoot);
    }
    for (const QString& root : roots) {
        m_cmbDrive->addItem(QDir::toNativeSeparators(root), root);
    }
    m_cmbDrive->setCurrentIndex(m_cmbDrive->findData(startRoot));
    driveChanged(m_cmbDrive->currentIndex());
    if (QDir(start) != QDir(startRoot)) {
        const QModelIndex index = m_dirModel->index(start);
        m_lstDir->setCurrentIndex(index);
        m_lstDir->scrollTo(index);
        showDirectory(start);
    }
}

void frmLocate::driveChanged(int index)
{
    if (index < 0) {
        return;
    }
    const QString root = m_cmbDrive->itemData(index).toString();
    m_dirModel->setRootPath(root);
    m_lstDir->setRootIndex(m_dirModel->index(root));
    // The volume's root is the list's own root, not one of its rows: no row is current.
    m_lstDir->selectionModel()->clear();
    showDirectory(root);
}

void frmLocate::directoryChanged(const QModelIndex& current)
{
    if (current.isValid()) {
        showDirectory(m_dirModel->filePath(current));
    }
}

void frmLocate::fileChanged(const QModelIndex& current)
{
    if (current.isValid()) {
        setPath(m_fileModel->filePath(m_fileFilter->mapToSource(current)));
    }
}

void frmLocate::showDirectory(const QString& dir)
{
    // Forget the file picked in the previous folder, so that picking it again counts as a change.
    m_lstFile->selectionModel()->clear();
    const QModelIndex folder = m_fileModel->setRootPath(dir);
    m_fileFilter->setFolder(m_fileModel->filePath(folder));
    m_lstFile->setRootIndex(m_fileFilter->mapFromSource(folder));
    setPath(dir);
}

void frmLocate::setPath(const QString& path)
{
    m_path = QDir::toNativeSeparators(path);
    m_lblPath->setText(m_path);
}

void frmLocate::tryBrowser()
{
    if (!startBrowser(m_path, m_ctx.launcher)) {
        m_ctx.prompter.message(kStartFailedText, MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    m_ctx.settings.setValue(SettingKey::Browser, m_path);
    m_ctx.settings.sync();
    accept();
}

void showMakerWebPage(AppContext& ctx, QWidget* parent)
{
    if (startBrowser(ctx.settings, ctx.launcher)) {
        return;
    }
    frmLocate dialog(ctx, parent);
    dialog.exec();
}

} // namespace corvane
