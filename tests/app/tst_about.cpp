// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/systeminfo.h"
#include "app/ui/frmabout.h"

#include "support/testenv.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void showsTitleAndVersion();
    void systemInfo_data();
    void systemInfo();
};

void TestAbout::showsTitleAndVersion()
{
    TestEnvironment env;
    frmAbout dlg(env.context());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("About Corvane"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Corvane"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("Version 1.0.0"));
    QVERIFY(!dlg.findChild<QLabel*>(QStringLiteral("lblDescription"))->text().isEmpty());
    QCOMPARE(dlg.findChild<QPushButton*>(QStringLiteral("btnSysInfo"))->text(),
             QStringLiteral("&System Info..."));

    auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("btnOK"));
    QVERIFY(ok->isDefault());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape); // OK is also the cancel button
    QVERIFY(!dlg.isVisible());
}

void TestAbout::systemInfo_data()
{
    QTest::addColumn<QString>("pathValue");     // "Shared Tools/MSINFO/PATH", empty: absent
    QTest::addColumn<QString>("locationValue"); // "Shared Tools Location/MSINFO": "tools" is a
                                                // folder holding the tool file, "empty" one
                                                // without it, "" absent
    QTest::addColumn<bool>("launcherFails");
    QTest::addColumn<QString>("started"); // program started; "tools" for the folder's file
    QTest::addColumn<bool>("unavailable");

    QTest::newRow("PATH set") << "/opt/sysinfo/run me"
                              << "" << false << "/opt/sysinfo/run me" << false;
    QTest::newRow("PATH wins over the folder") << "/opt/sysinfo"
                                               << "tools" << false << "/opt/sysinfo" << false;
    QTest::newRow("folder with the tool") << ""
                                          << "tools" << false << "tools" << false;
    QTest::newRow("folder without the tool") << ""
                                             << "empty" << false << "" << true;
    QTest::newRow("nothing configured") << ""
                                        << "" << false << "" << true;
    QTest::newRow("tool does not start") << "/opt/sysinfo"
                                         << "" << true << "/opt/sysinfo" << true;
}

void TestAbout::systemInfo()
{
    QFETCH(QString, pathValue);
    QFETCH(QString, locationValue);
    QFETCH(bool, launcherFails);
    QFETCH(QString, started);
    QFETCH(bool, unavailable);

    TestEnvironment env;
    const QString tools = env.path(QStringLiteral("tools"));
    const QString empty = env.path(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(tools) && QDir().mkpath(empty));
    QFile toolFile(tools + QLatin1Char('/') + systemInfoFileName());
    QVERIFY(toolFile.open(QIODevice::WriteOnly));
    toolFile.close();
    if (started == QLatin1String("tools")) {
        started = toolFile.fileName();
    }

    const QString machineFile = env.path(QStringLiteral("machine-wide.ini"));
    {
        QSettings ini(machineFile, QSettings::IniFormat);
        if (!pathValue.isEmpty()) {
            ini.setValue(SystemInfoKey::Path, pathValue);
        }
        if (!locationValue.isEmpty()) {
            ini.setValue(SystemInfoKey::Location, locationValue == "tools" ? tools : empty);
        }
    }
    MachineSettings machine(machineFile);
    env.launcher.failAll = launcherFails;
    AppContext ctx{env.db(), env.settings, machine, env.preferences, env.prompter, env.launcher};

    frmAbout dlg(ctx);
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnSysInfo")), Qt::LeftButton);

    QCOMPARE(env.launcher.attempts.size(), started.isEmpty() ? 0 : 1);
    if (!started.isEmpty()) {
        QCOMPARE(env.launcher.attempts[0].program, started);
        QVERIFY(env.launcher.attempts[0].arguments.isEmpty());
    }
    if (unavailable) {
        QCOMPARE(env.prompter.shown.size(), 1);
        const auto& shown = env.prompter.shown[0];
        QCOMPARE(shown.text, QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(shown.icon, MessageIcon::None);
        QCOMPARE(shown.buttons, MessageButtons::Ok);
        QCOMPARE(shown.title, QStringLiteral("Corvane"));
    } else {
        QVERIFY(env.prompter.shown.isEmpty());
    }
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
