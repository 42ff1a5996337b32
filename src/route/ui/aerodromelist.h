#pragma once

#include <QObject>

class QComboBox;
class QWidget;

namespace corvane {

struct AppContext;

// Fills a pick list with the aerodrome entries ("None" first when asked); nothing selected.
void FillAerodromeList(QComboBox* list, AppContext& ctx, bool withNone);

// Selects the entry equal to `entry`, or none when the list has no such entry.
void selectEntry(QComboBox* list, const QString& entry);

// The Insert key in an aerodrome list runs the new-waypoint command, then fills the list anew
// and selects its first entry, so an aerodrome just created can be picked at once.
class AerodromeInsertKey : public QObject {
public:
    AerodromeInsertKey(AppContext& ctx, QComboBox* list, bool withNone);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
    QComboBox* m_list;
    bool m_withNone;
};

} // namespace corvane
