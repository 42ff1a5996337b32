// SPDX-License-Identifier: GPL-3.0-or-later
// The database's password changed under the running planner: the pilot is told once, in plain
// words, the planner ends, and the actions that fail with it say nothing more.
#include "app/keyloss.h"
#include "app/ui/frmmain.h"
#include "base/error.h"
#include "support/testenv.h"

#include <QPushButton>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

class tst_KeyLoss : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toldOnceThenEnds();
    void silentAnswersCancel();
};

void tst_KeyLoss::toldOnceThenEnds()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    KeyLossPrompter prompter(env.prompter);
    int ended = 0;
    prompter.watch(env.db(), [&] { ++ended; });
    AppContext context{env.db(),        env.settings, env.machine,
                       env.preferences, prompter,     env.launcher};
    frmMain window(context);

    // Another program gives the database a new password.
    NavDatabase::open(env.databasePath(), TestPassword)->rekey(QStringLiteral("changed"));
    for (const char* button : {"btnFlightPlan", "btnFlightPlan", "btnWPdata", "btnAcdata"}) {
        window.button(button)->click();
    }
    QCOMPARE(env.prompter.texts(), QStringList{keyLossMessage()});
    QCOMPARE(env.prompter.shown.first().icon, MessageIcon::Error);
    QCOMPARE(ended, 1);
    QVERIFY(env.db().keyLost());
}

void tst_KeyLoss::silentAnswersCancel()
{
    TestEnvironment env;
    KeyLossPrompter prompter(env.prompter);
    prompter.watch(env.db(), [] {});
    QCOMPARE(prompter.message(QStringLiteral("before"), MessageIcon::Question,
                              MessageButtons::YesNo, QString()),
             Answer::Yes);
    NavDatabase::open(env.databasePath(), TestPassword)->rekey(QStringLiteral("changed"));
    QVERIFY_THROWS_EXCEPTION(Error, env.db().query(QStringLiteral("SELECT * FROM wpdata")));
    env.prompter.clear();
    // A question of an action that fails with the database is answered as a cancelled box.
    const QList<std::pair<MessageButtons, Answer>> answers{
        {MessageButtons::Ok, Answer::Ok},
        {MessageButtons::OkCancel, Answer::Cancel},
        {MessageButtons::YesNo, Answer::No},
        {MessageButtons::YesNoCancel, Answer::Cancel},
        {MessageButtons::RetryCancel, Answer::Cancel},
        {MessageButtons::OkHelp, Answer::Ok},
    };
    for (const auto& [buttons, answer] : answers) {
        QCOMPARE(prompter.message(QStringLiteral("after"), MessageIcon::Question, buttons, {}),
                 answer);
    }
    QCOMPARE(prompter.input(QStringLiteral("name"), {}, {}), std::nullopt);
    QCOMPARE(env.prompter.shown.size(), 0);
    QCOMPARE(env.prompter.prompts.size(), 0);
}

QTEST_MAIN(tst_KeyLoss)
#include "tst_keyloss.moc"
