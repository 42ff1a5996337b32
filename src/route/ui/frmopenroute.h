// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace corvane {

struct AppContext;

// Picks a saved route to open. OK is enabled once an entry is picked; a double click acts as OK.
class frmOpenRoute : public QDialog {
    Q_OBJECT

public:
    frmOpenRoute(const QStringList& routes, QWidget* parent = nullptr);

    // The route picked with OK; empty after Cancel or with nothing picked.
    QString selectedRoute() const;

    // Shows the dialog over the saved routes and returns the one picked, or an empty name when
    // none is saved (the dialog is not shown), or on Cancel.
    static QString choose(AppContext& ctx, QWidget* parent);

private:
    void cancel();

    QListWidget* m_lstRoutes;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

} // namespace corvane
