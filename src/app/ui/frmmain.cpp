// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/frmmain.h"

#include "app/ui/frmabout.h"
#include "app/ui/frmlocate.h"
#include "app/ui/frmpreferences.h"
#include "base/appcontext.h"
#include "base/prompter.h"
#include "base/ui/guard.h"
#include "base/ui/helpwindow.h"
#include "base/ui/placement.h"
#include "base/version.h"
#include "exchange/ui/frmimpexp.h"
#include "flightlog/ui/flightplancommand.h"
#include "flightlog/ui/frmselac.h"
#include "flightlog/ui/printroute.h"
#include "flightlog/ui/routemappane.h"
#include "refdata/ui/frmacmenu.h"
#include "refdata/ui/frmsidstar.h"
#include "refdata/ui/frmwpmenu.h"
#include "route/routelegs.h"
#include "route/ui/frmrouteeditor.h"
#include "route/ui/frmwinds.h"
#include "route/ui/procedureselection.h"
#include "route/ui/routecommands.h"
#include "route/ui/routeexportcommand.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The maker's picture: a small panel with the program's name over a sky and a course line.
// A double click on it opens the maker's web page.
class MakerPicture : public QWidget {
public:
    explicit MakerPicture(std::function<void()> onDoubleClick, QWidget* parent)
        : QWidget(parent), m_onDoubleClick(std::move(onDoubleClick))
    {
        setObjectName(QStringLiteral("picLogo"));
        setFixedSize(240, 300);
        setToolTip(QStringLiteral("Double-click to visit the maker's web page"));
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { m_onDoubleClick(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
        sky.setColorAt(1, QColor(0x9c, 0xc6, 0xe8));
        p.fillRect(rect(), sky);

        // A dashed course line between two waypoint triangles.
        p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::DashLine));
        const QPointF from(40, height() - 60);
        const QPointF to(width() - 40, 120);
        p.drawLine(from, to);
        p.setPen(QPen(Qt::white, 2));
        for (const QPointF& c : {from, to}) {
            QPainterPath tri;
            tri.moveTo(c + QPointF(0, -9));
            tri.lineTo(c + QPointF(8, 6));
            tri.lineTo(c + QPointF(-8, 6));
            tri.closeSubpath();
            p.drawPath(tri);
        }

        QFont title = font();
        title.setPointSize(26);
        title.setBold(true);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 24, width(), 50), Qt::AlignCenter, QStringLiteral("Corvane"));
        QFont sub = font();
        sub.setPointSize(9);
        p.setFont(sub);
        p.drawText(QRect(0, 70, width(), 20), Qt::AlignCenter,
                   QStringLiteral("IFR flight planning"));
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

frmMain::frmMain(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(programTitle());

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->addWidget(new MakerPicture([this] { openWebPage(); }, central));
    auto* buttons = new QVBoxLayout();
    row->addLayout(buttons);
    setCentralWidget(central);

    struct Entry {
        const char* name;
        const char* caption;
    };
    const Entry entries[] = {
        {"btnFlightPlan", "&Route Editor"},  {"btnPreferences", "&Preferences"},
        {"btnWPdata", "&Waypoint Database"}, {"btnSIDSTAR", "&SID and STAR Database"},
        {"btnAcdata", "Air&craft Database"}, {"btnImpExp", "&Import/Export"},
        {"btnQuit", "&Quit Program"},
    };
    for (const Entry& e : entries) {
        QPushButton* b = addButton(e.name, QString::fromLatin1(e.caption));
        buttons->addWidget(b);
        // Windows that come with later capabilities: present, not yet usable.
        b->setEnabled(false);
    }
    buttons->addStretch();

    button("btnPreferences")->setEnabled(true);
    button("btnQuit")->setEnabled(true);
    connect(button("btnPreferences"), &QPushButton::clicked, this, &frmMain::openPreferences);
    connect(button("btnQuit"), &QPushButton::clicked, this, &QWidget::close);
    button("btnFlightPlan")->setEnabled(true);
    connect(button("btnFlightPlan"), &QPushButton::clicked, this, &frmMain::openRouteEditor);
    button("btnWPdata")->setEnabled(true);
    connect(button("btnWPdata"), &QPushButton::clicked, this,
            [this] { guarded(m_ctx.prompter, [this] { openWaypointDatabase(m_ctx, this); }); });
    button("btnSIDSTAR")->setEnabled(true);
    connect(button("btnSIDSTAR"), &QPushButton::clicked, this,
            [this] { openProcedureDatabase(m_ctx, this); });
    button("btnAcdata")->setEnabled(true);
    connect(button("btnAcdata"), &QPushButton::clicked, this,
            [this] { guarded(m_ctx.prompter, [this] { openAircraftDatabase(m_ctx, this); }); });
    button("btnImpExp")->setEnabled(true);
    connect(button("btnImpExp"), &QPushButton::clicked, this,
            [this] { guarded(m_ctx.prompter, [this] { frmImpExp::open(m_ctx, this); }); });

    buildMenus();
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this,
            [] { HelpWindow::showTopic(HelpWindow::MainWindowTopic); });

    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* frmMain::addButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, centralWidget());
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(200, 34);
    return b;
}

QPushButton* frmMain::button(const char* name) const
{
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

void frmMain::buildMenus()
{
    QMenu* about = menuBar()->addMenu(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAboutMenu"));
    QAction* help = about->addAction(QStringLiteral("&Help Contents..."));
    help->setObjectName(QStringLiteral("mnuAboutHelp"));
    connect(help, &QAction::triggered, this, [] { HelpWindow::showContents(); });
    QAction* box = about->addAction(QStringLiteral("&About Corvane..."));
    box->setObjectName(QStringLiteral("mnuAbout"));
    connect(box, &QAction::triggered, this, &frmMain::openAbout);
}

void frmMain::openRouteEditor()
{
    guarded(m_ctx.prompter, [this] {
        // Without a readable editor row there is no route to edit: nothing happens.
        if (!readEditorHeader(m_ctx.db)) {
            return;
        }
        if (!m_routeEditor) {
            // One route editor, not modal, beside this window; closing it ends it.
            m_routeEditor = new frmRouteEditor(m_ctx, this);
            m_routeEditor->setAttribute(Qt::WA_DeleteOnClose);
            m_routeEditor->setCommand(EditorCommand::FileExit, [this] { close(); });
            m_routeEditor->setCommand(EditorCommand::HelpAbout, [this] { openAbout(); });
            installProcedureCommands(*m_routeEditor, m_ctx);
            installAircraftCommand(*m_routeEditor, m_ctx);
            connectRouteStorage(*m_routeEditor, m_ctx);
            connectRouteExport(*m_routeEditor, m_ctx);
            connectRouteWinds(*m_routeEditor, m_ctx);
            installPrintCommand(*m_routeEditor, m_ctx);
            installFlightPlanCommand(*m_routeEditor, m_ctx);
            installRouteMap(*m_routeEditor, m_ctx);
        } else {
            m_routeEditor->refreshHeader();
        }
        m_routeEditor->show();
        m_routeEditor->raise();
        m_routeEditor->activateWindow();
    });
}

void frmMain::openPreferences()
{
    guarded(m_ctx.prompter, [this] {
        frmPreferences dialog(m_ctx, this);
        dialog.exec();
    });
}

void frmMain::openAbout()
{
    guarded(m_ctx.prompter, [this] {
        frmAbout dialog(m_ctx, this);
        dialog.exec();
    });
}

void frmMain::openWebPage()
{
    guarded(m_ctx.prompter, [this] { showMakerWebPage(m_ctx, this); });
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_centred) {
        return;
    }
    m_centred = true;
    centreOnScreen(this);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (!m_exitConfirmed) {
        const Answer a = m_ctx.prompter.message(
            QStringLiteral("Do you really want to exit Corvane"), MessageIcon::Question,
            MessageButtons::YesNo, QStringLiteral("Corvane"));
        if (a != Answer::Yes) {
            event->ignore();
            return;
        }
        m_exitConfirmed = true;
        // A running export or import stops after its current record, keeping what it did.
        frmImpExp::stopRunning();
    }
    event->accept();
    // Ends the program with every other window (route editor, help) once this event is done;
    // the database connection is closed when the start's session goes away.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

} // namespace corvane
