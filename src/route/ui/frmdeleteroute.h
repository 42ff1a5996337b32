// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace corvane {

struct AppContext;

// Picks a saved route and deletes it after a question. Not modal: the route editor stays usable
// beside it, and the edited route is never touched. Closes itself after a deletion.
class frmDeleteRoute : public QDialog {
    Q_OBJECT

public:
    frmDeleteRoute(AppContext& ctx, QWidget* parent = nullptr);

    // Lists the saved routes anew, with Delete disabled.
    void refill();

    // Shows the one delete dialog, listed anew, and returns at once.
    static frmDeleteRoute* showFor(AppContext& ctx, QWidget* parent);

private:
    void deleteSelected();

    AppContext& m_ctx;
    QListWidget* m_lstRoutes;
    QPushButton* m_btnDelete;
    QPushButton* m_btnClose;
};

} // namespace corvane
