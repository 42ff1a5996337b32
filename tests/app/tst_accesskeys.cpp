// SPDX-License-Identifier: GPL-3.0-or-later
// Access keys: no window and no menu holds one Alt+letter twice, so every underlined letter does
// what it shows. Controls on different pages of a tab (only one shows at a time) may share one.
#include "app/ui/frmabout.h"
#include "app/ui/frmdbupdate.h"
#include "app/ui/frmlocate.h"
#include "app/ui/frmmain.h"
#include "app/ui/frmpreferences.h"
#include "base/ui/helpwindow.h"
#include "exchange/ui/frmcriteria.h"
#include "exchange/ui/frmimpexp.h"
#include "exchange/ui/frmourairports.h"
#include "exchange/ui/frmprogress.h"
#include "exchange/ui/frmreplace.h"
#include "flightlog/flightplanmessage.h"
#include "flightlog/ui/frmflightplan.h"
#include "flightlog/ui/frmprintpreview.h"
#include "flightlog/ui/frmselac.h"
#include "refdata/aircraftsave.h"
#include "refdata/ui/frmacdata.h"
#include "refdata/ui/frmacmenu.h"
#include "refdata/ui/frmsidstar.h"
#include "refdata/ui/frmsidstardata.h"
#include "refdata/ui/frmvarcheck.h"
#include "refdata/ui/frmwpdata.h"
#include "refdata/ui/frmwpmenu.h"
#include "route/ui/frmalt.h"
#include "route/ui/frmdeleteroute.h"
#include "route/ui/frmdep.h"
#include "route/ui/frmopenroute.h"
#include "route/ui/frmrouteeditor.h"
#include "route/ui/procedureselection.h"
#include "setupoffer.h"

#include "flightlog/flightlogfixture.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

// One control's access key and where it shows: the pages of tabs (stacks) it lies on.
struct AccessKey {
    QChar key;
    QString caption;
    QList<QPair<const QStackedWidget*, int>> pages;
};

// The letter after the first single '&', upper case; none for "&&" alone.
QChar accessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (text.at(i + 1) != u'&') {
                return text.at(i + 1).toUpper();
            }
            ++i;
        }
    }
    return {};
}

QList<QPair<const QStackedWidget*, int>> pagesOf(const QWidget* w, const QWidget* window)
{
    QList<QPair<const QStackedWidget*, int>> pages;
    for (const QWidget* child = w; child && child != window; child = child->parentWidget()) {
        if (auto* stack = qobject_cast<const QStackedWidget*>(child->parentWidget())) {
            pages.append({stack, stack->indexOf(const_cast<QWidget*>(child))});
        }
    }
    return pages;
}

// Two keys clash unless they lie on different pages of one stack.
bool clash(const AccessKey& a, const AccessKey& b)
{
    if (a.key != b.key) {
        return false;
    }
    for (const auto& [stack, page] : a.pages) {
        for (const auto& [otherStack, otherPage] : b.pages) {
            if (stack == otherStack && page != otherPage) {
                return false;
            }
        }
    }
    return true;
}

QStringList clashes(const QList<AccessKey>& keys, const QString& where)
{
    QStringList found;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        for (qsizetype j = i + 1; j < keys.size(); ++j) {
            if (clash(keys[i], keys[j])) {
                found << QStringLiteral("%1: Alt+%2 on \"%3\" and \"%4\"")
                             .arg(where, keys[i].key, keys[i].caption, keys[j].caption);
            }
        }
    }
    return found;
}

// Every access key of the window itself (its controls, tabs and menu bar) and of each of its menus.
QStringList accessKeyClashes(QWidget* window)
{
    QList<AccessKey> keys;
    auto add = [&](const QString& text, const QWidget* owner) {
        const QChar key = accessKey(text);
        if (!key.isNull()) {
            keys.append({key, text, pagesOf(owner, window)});
        }
    };
    const auto mine = [window](const QWidget* w) { return w->window() == window; };
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // Tool bar buttons show their action's picture; the menu carries its letter.
        const auto* tool = qobject_cast<const QToolButton*>(b);
        if (mine(b) && !(tool && tool->defaultAction())) {
            add(b->text(), b);
        }
    }
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (mine(l) && l->buddy()) {
            add(l->text(), l);
        }
    }
    for (const QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (mine(g)) {
            add(g->title(), g);
        }
    }
    for (const QTabWidget* t : window->findChildren<QTabWidget*>()) {
        for (int i = 0; mine(t) && i < t->count(); ++i) {
            add(t->tabText(i), t);
        }
    }
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        for (const QAction* a : bar->actions()) {
            add(a->text(), bar);
        }
    }
    const QString name = window->objectName();
    QStringList found = clashes(keys, name);
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        QList<AccessKey> items;
        for (const QAction* a : menu->actions()) {
            const QChar key = accessKey(a->text());
            if (!key.isNull()) {
                items.append({key, a->text(), {}});
            }
        }
        found << clashes(items, name + QStringLiteral(" menu ") + menu->title());
    }
    return found;
}

using WindowMaker = std::function<std::unique_ptr<QWidget>(TestEnvironment&)>;

template <typename W, typename... Extra> WindowMaker make(Extra... extra)
{
    return [=](TestEnvironment& env) -> std::unique_ptr<QWidget> {
        return std::make_unique<W>(env.context(), extra...);
    };
}

} // namespace

Q_DECLARE_METATYPE(WindowMaker)

class tst_AccessKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsAClash();
    void everyWindowHoldsEachKeyOnce_data();
    void everyWindowHoldsEachKeyOnce();
};

// The check itself: a clash is found, and tab pages keep their keys apart.
void tst_AccessKeys::findsAClash()
{
    QWidget window;
    window.setObjectName(QStringLiteral("w"));
    auto* tabs = new QTabWidget(&window);
    auto* first = new QWidget;
    auto* second = new QWidget;
    tabs->addTab(first, QStringLiteral("&Moments"));
    tabs->addTab(second, QStringLiteral("&Weights"));
    auto* a = new QCheckBox(QStringLiteral("&Kilograms"), first);
    auto* b = new QCheckBox(QStringLiteral("&Knots"), second);
    Q_UNUSED(a);
    Q_UNUSED(b);
    QVERIFY(accessKeyClashes(&window).isEmpty());
    new QPushButton(QStringLiteral("&Modify"), &window);
    auto* menu = new QMenu(QStringLiteral("&Preliminaries"), &window);
    menu->addAction(QStringLiteral("Second Al&ternate..."));
    menu->addAction(QStringLiteral("S&TAR..."));
    QCOMPARE(accessKeyClashes(&window),
             (QStringList{QStringLiteral("w: Alt+M on \"&Modify\" and \"&Moments\""),
                          QStringLiteral("w menu &Preliminaries: Alt+T on \"Second Al&ternate...\" "
                                         "and \"S&TAR...\"")}));
    new QPushButton(QStringLiteral("Fish && &Chips"), &window);
    new QPushButton(QStringLiteral("&&Co"), &window);
    QCOMPARE(accessKeyClashes(&window).size(), 2);
}

void tst_AccessKeys::everyWindowHoldsEachKeyOnce_data()
{
    QTest::addColumn<WindowMaker>("makeWindow");
    QTest::newRow("main") << make<frmMain>();
    QTest::newRow("route editor") << make<frmRouteEditor>();
    QTest::newRow("departure") << make<frmDep>();
    QTest::newRow("arrival") << make<frmArr>();
    QTest::newRow("alternate") << make<frmAlt>();
    QTest::newRow("second alternate") << make<frmSAlt>();
    QTest::newRow("SID") << make<frmSID>();
    QTest::newRow("STAR") << make<frmSTAR>();
    QTest::newRow("open route") << WindowMaker([](TestEnvironment&) -> std::unique_ptr<QWidget> {
        return std::make_unique<frmOpenRoute>(QStringList{QStringLiteral("EFHK_EFTP")});
    });
    QTest::newRow("delete route") << make<frmDeleteRoute>();
    QTest::newRow("locate") << make<frmLocate>();
    QTest::newRow("preferences") << make<frmPreferences>();
    QTest::newRow("about") << make<frmAbout>();
    QTest::newRow("database update")
        << WindowMaker([](TestEnvironment&) -> std::unique_ptr<QWidget> {
               return std::make_unique<frmDBUpdate>();
           });
    QTest::newRow("aircraft selection") << make<frmSelAC>();
    QTest::newRow("print preview")
        << WindowMaker([](TestEnvironment& env) -> std::unique_ptr<QWidget> {
               FlightLogFixture f;
               return std::make_unique<frmPrintPreview>(env.prompter, f.build(), env.dir());
           });
    QTest::newRow("flight plan") << WindowMaker(
        [](TestEnvironment& env) -> std::unique_ptr<QWidget> {
            return std::make_unique<frmFlightPlan>(env.prompter, FlightPlanInput{}, env.dir());
        });
    QTest::newRow("progress") << WindowMaker([](TestEnvironment&) -> std::unique_ptr<QWidget> {
        return std::make_unique<frmProgress>([] { return false; });
    });
    QTest::newRow("OurAirports") << make<frmOurAirports>(std::function<bool()>());
    QTest::newRow("replace") << WindowMaker([](TestEnvironment&) -> std::unique_ptr<QWidget> {
        return std::make_unique<frmReplace>(QStringLiteral("EFHK"), QStringLiteral("EFHK"), 1);
    });
    QTest::newRow("criteria") << WindowMaker([](TestEnvironment&) -> std::unique_ptr<QWidget> {
        return std::make_unique<frmCriteria>();
    });
    QTest::newRow("import/export") << make<frmImpExp>();
    QTest::newRow("help") << WindowMaker([](TestEnvironment&) -> std::unique_ptr<QWidget> {
        HelpWindow::showContents();
        // The help window lives on by itself; the test takes it over.
        return std::unique_ptr<QWidget>(HelpWindow::instance());
    });
    QTest::newRow("waypoint list") << make<frmWPmenu>();
    QTest::newRow("waypoint new") << make<frmWPdata>();
    QTest::newRow("waypoint modify") << WindowMaker([](TestEnvironment& env) {
        auto w = std::make_unique<frmWPdata>(env.context());
        w->setStoredWaypoint({QStringLiteral("EFIN"), QStringLiteral("EFHK")}, WaypointFields{});
        return std::unique_ptr<QWidget>(std::move(w));
    });
    QTest::newRow("aircraft list") << make<frmAcmenu>();
    QTest::newRow("aircraft new") << WindowMaker([](TestEnvironment& env) {
        auto w = std::make_unique<frmAcdata>(env.context());
        w->setNewAircraft();
        return std::unique_ptr<QWidget>(std::move(w));
    });
    QTest::newRow("aircraft modify") << WindowMaker([](TestEnvironment& env) {
        auto w = std::make_unique<frmAcdata>(env.context());
        w->setStoredAircraft(QStringLiteral("XXABC"),
                             readAircraft(env.db(), QStringLiteral("XXABC")));
        return std::unique_ptr<QWidget>(std::move(w));
    });
    QTest::newRow("variation check") << make<frmVarCheck>(VariationCheck{}, QDate(2026, 1, 1));
    QTest::newRow("procedure list") << make<frmSIDSTAR>(QStringList{QStringLiteral("EFHK")});
    QTest::newRow("procedure new") << WindowMaker([](TestEnvironment& env) {
        auto w = std::make_unique<frmSIDSTARdata>(env.context());
        w->setNewProcedure(QStringLiteral("EFHK"));
        return std::unique_ptr<QWidget>(std::move(w));
    });
    QTest::newRow("procedure modify") << WindowMaker([](TestEnvironment& env) {
        auto w = std::make_unique<frmSIDSTARdata>(env.context());
        w->setStoredProcedure({ProcedureType::SID, QStringLiteral("EFHK"), QStringLiteral("X")},
                              QString());
        return std::unique_ptr<QWidget>(std::move(w));
    });
    QTest::newRow("setup offer") << WindowMaker(
        [](TestEnvironment& env) -> std::unique_ptr<QWidget> {
            return std::make_unique<frmSetupOffer>(env.dir(), QStringLiteral("/bin/false"));
        });
}

void tst_AccessKeys::everyWindowHoldsEachKeyOnce()
{
    QFETCH(WindowMaker, makeWindow);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    const std::unique_ptr<QWidget> window = makeWindow(env);
    QVERIFY(window);
    const QStringList found = accessKeyClashes(window.get());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_MAIN(tst_AccessKeys)
#include "tst_accesskeys.moc"
