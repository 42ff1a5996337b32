#include "route/ui/aerodromelist.h"

#include "base/appcontext.h"
#include "base/ui/guard.h"
#include "refdata/ui/newwaypoint.h"
#include "route/preliminaries.h"

#include <QComboBox>
#include <QKeyEvent>

namespace corvane {

void FillAerodromeList(QComboBox* list, AppContext& ctx, bool withNone)
{
    list->clear();
    list->addItems(FillAerodromeList(ctx.db, withNone));
    list->setCurrentIndex(-1);
}

void selectEntry(QComboBox* list, const QString& entry)
{
    // Exact and case-sensitive: the stored FIR and name must be the entry's.
    list->setCurrentIndex(
        entry.isEmpty() ? -1 : list->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

AerodromeInsertKey::AerodromeInsertKey(AppContext& ctx, QComboBox* list, bool withNone)
    : QObject(list), m_ctx(ctx), m_list(list), m_withNone(withNone)
{
    list->installEventFilter(this);
}

bool AerodromeInsertKey::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Insert) {
        return false;
    }
    runNewWaypointCommand(m_ctx, m_list->window());
    guarded(m_ctx.prompter, [&] {
        FillAerodromeList(m_list, m_ctx, m_withNone);
        if (m_list->count() > 0) {
            m_list->setCurrentIndex(0);
        }
    });
    return true;
}

} // namespace corvane
