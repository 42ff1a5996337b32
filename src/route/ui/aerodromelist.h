// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QAbstractItemView;
class QComboBox;
class QWidget;

namespace corvane {

struct AppContext;

// Fills a pick list with the aerodrome entries ("None" first when asked); nothing selected. The
// entries are read from the table only when it changed since the last list was filled.
void FillAerodromeList(QComboBox* list, AppContext& ctx, bool withNone);
// How many times the lists' entries were read from the table (tests).
int aerodromeListReads();

// Selects the entry equal to `entry`, or none when the list has no such entry.
void selectEntry(QComboBox* list, const QString& entry);

// The keys of an aerodrome list. Typing an identifier goes to the first aerodrome whose
// identifier starts with what was typed, whatever its FIR: the entries start with the FIR, so the
// list's own search would only ever find FIRs. Letters typed in quick succession make one search,
// as in any list; the same works in the opened list. The Insert key runs the new-waypoint command,
// then fills the list anew and selects its first entry, so an aerodrome just created can be picked
// at once.
class AerodromeListKeys : public QObject {
public:
    AerodromeListKeys(AppContext& ctx, QComboBox* list, bool withNone);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row to go to for `typed`, searching from `from` onwards and round; -1 when none.
    int find(const QString& typed, int from) const;

    AppContext& m_ctx;
    QComboBox* m_list;
    QAbstractItemView* m_view; // the opened list
    bool m_withNone;
    QString m_typed;
    QElapsedTimer m_lastKey;
};

} // namespace corvane
