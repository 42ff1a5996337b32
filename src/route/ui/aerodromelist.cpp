// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/aerodromelist.h"

#include "base/appcontext.h"
#include "base/ui/guard.h"
#include "db/navdatabase.h"
#include "refdata/ui/newwaypoint.h"
#include "route/preliminaries.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QStringListModel>

#include <algorithm>
#include <array>

namespace corvane {

namespace {

// The entries of every aerodrome list, with "None" and without, read again only when the
// waypoint table changed: a whole world's aerodromes are not re-read at every opening.
struct SharedEntries {
    QPointer<QStringListModel> model;
    quint64 changeCount = 0;
};

int s_reads = 0;

QStringListModel* sharedEntries(NavDatabase& db, bool withNone)
{
    static SharedEntries lists[2];
    SharedEntries& list = lists[withNone ? 1 : 0];
    const quint64 now = db.changeCount(QStringLiteral("wpdata"));
    if (!list.model || list.changeCount != now) {
        const QStringList entries = FillAerodromeList(db, withNone);
        if (!list.model) {
            // Lives with the application, beyond every dialog that shows it.
            list.model = new QStringListModel(qApp);
        }
        list.model->setStringList(entries);
        list.changeCount = now;
        ++s_reads;
    }
    return list.model;
}

// The width of the widest entry, from the characters' advances: measuring each entry as shaped
// text, as the list would to fit its contents, takes most of a second for a whole world's.
int widestEntry(const QStringList& entries, const QFontMetrics& metrics)
{
    std::array<int, 128> ascii;
    ascii.fill(-1);
    int widest = 0;
    for (const QString& entry : entries) {
        int width = 0;
        for (const QChar c : entry) {
            if (c.unicode() < ascii.size()) {
                int& advance = ascii[c.unicode()];
                if (advance < 0) {
                    advance = metrics.horizontalAdvance(c);
                }
                width += advance;
            } else {
                width += metrics.horizontalAdvance(c);
            }
        }
        widest = std::max(widest, width);
    }
    return widest;
}

} // namespace

void FillAerodromeList(QComboBox* list, AppContext& ctx, bool withNone)
{
    QStringListModel* entries = sharedEntries(ctx.db, withNone);
    if (list->model() != entries) {
        list->setModel(entries);
    }
    list->setCurrentIndex(-1);
    // Wide enough for the widest entry, and never narrower than 16 characters.
    const int x = list->fontMetrics().horizontalAdvance(QLatin1Char('X'));
    const int widest = widestEntry(entries->stringList(), list->fontMetrics());
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(std::max(16, (widest + x - 1) / std::max(x, 1)));
}

int aerodromeListReads()
{
    return s_reads;
}

void selectEntry(QComboBox* list, const QString& entry)
{
    // Exact and case-sensitive: the stored FIR and name must be the entry's.
    list->setCurrentIndex(
        entry.isEmpty() ? -1 : list->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

AerodromeListKeys::AerodromeListKeys(AppContext& ctx, QComboBox* list, bool withNone)
    : QObject(list), m_ctx(ctx), m_list(list), m_view(list->view()), m_withNone(withNone)
{
    list->installEventFilter(this);
    m_view->installEventFilter(this);
}

int AerodromeListKeys::find(const QString& typed, int from) const
{
    const int count = m_list->count();
    for (int i = 0; i < count; ++i) {
        const int row = (from + i) % count;
        const QString entry = m_list->itemText(row);
        // "None" has no FIR: it is found by its own text.
        const qsizetype blank = entry.indexOf(QLatin1Char(' '));
        const QStringView identifier = QStringView(entry).mid(blank + 1);
        if (identifier.startsWith(typed, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}

bool AerodromeListKeys::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the list's destruction sends its view events while it is no longer a
    // combo box.
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const bool opened = watched == m_view;
    if (watched != m_list && !opened) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Insert && !opened) {
        runNewWaypointCommand(m_ctx, m_list->window());
        guarded(m_ctx.prompter, [&] {
            FillAerodromeList(m_list, m_ctx, m_withNone);
            if (m_list->count() > 0) {
                m_list->setCurrentIndex(0);
            }
        });
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false; // arrows, Enter, Esc and shortcuts keep their meaning
    }
    const int current = opened ? m_view->currentIndex().row() : m_list->currentIndex();
    const bool goingOn =
        m_lastKey.isValid() && m_lastKey.elapsed() < QApplication::keyboardInputInterval();
    m_lastKey.start();
    m_typed = goingOn ? m_typed + text : text;
    // A search that goes on may stay on the entry it found; a new one starts after it.
    int row = find(m_typed, goingOn ? std::max(current, 0) : current + 1);
    if (row < 0 && goingOn) {
        m_typed = text;
        row = find(m_typed, current + 1);
    }
    if (row >= 0) {
        if (opened) {
            m_view->setCurrentIndex(m_list->model()->index(row, m_list->modelColumn()));
        } else {
            m_list->setCurrentIndex(row);
        }
    }
    return true;
}

} // namespace corvane
