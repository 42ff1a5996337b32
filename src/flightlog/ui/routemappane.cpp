// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/ui/routemappane.h"

#include "base/appcontext.h"
#include "base/error.h"
#include "base/settings.h"
#include "flightlog/mapbackground.h"
#include "flightlog/mappainter.h"
#include "route/ui/frmrouteeditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace corvane {

namespace {

// Draws the route held in m_map and turns mouse input into view changes or leg selection. Setters
// and mouse handlers change only state and ask for a repaint; paintEvent then derives the viewport
// through currentView and keeps the resulting layout in m_layout. Hit testing reads that layout,
// so clicks are matched against what was last painted. An empty m_view means the view is refitted
// at each paint. installRouteMap connects the pane to the editor: recalculation feeds the map in,
// and clicks select legs.
bool samePoints(const RouteMap& a, const RouteMap& b)
{
    if (a.points.size() != b.points.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.points.size(); ++i) {
        if (a.points[i].latitude != b.points[i].latitude ||
            a.points[i].longitude != b.points[i].longitude) {
            return false;
        }
    }
    return true;
}

} // namespace

RouteMapPane::RouteMapPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picRouteMap"));
    setMinimumSize(200, 160);
    setMouseTracking(false);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Wheel to zoom, drag to move, double click for the whole route; "
                              "click a checkpoint to go to its row"));
}

RouteMapPane::~RouteMapPane() = default;

void RouteMapPane::setRouteMap(const RouteMap& map)
{
    // Only coordinates decide whether the view survives; m_map is replaced either way, because
    // other data may differ on identical points.
    if (!samePoints(map, m_map)) {
        m_view.reset();
        m_projection = routeProjection(map);
    }
    m_map = map;
    update();
}

void RouteMapPane::setBackgroundPath(const QString& path)
{
    // This runs on every redraw, so an unchanged path is skipped once it has given either a
    // background or a note. A failed read is therefore not retried until the path changes.
    if (path == m_backgroundPath && (m_background || !m_note.isEmpty())) {
        return;
    }
    m_backgroundPath = path;
    m_background.reset();
    m_note.clear();
    if (!path.isEmpty()) {
        try {
            m_background = cachedMapBackground(path);
        } catch (const Error& e) {
            m_note = e.description();
        } catch (const std::bad_alloc&) {
            m_note = QStringLiteral("The map background is too large to be read");
        }
    }
    update();
}

void RouteMapPane::setSelectedLine(std::optional<int> line)
{
    if (line != m_selected) {
        m_selected = line;
        update();
    }
}

void RouteMapPane::showWholeRoute()
{
    m_view.reset();
    update();
}

std::optional<QPointF> RouteMapPane::drawnPoint(int index) const
{
    return index >= 0 && index < m_layout.points.size() ? m_layout.points[index] : std::nullopt;
}

MapViewport RouteMapPane::currentView() const
{
    const QRectF area = QRectF(rect()).adjusted(0, 0, -1, -1);
    // A stored view keeps its other values but takes the present widget area, so it follows a
    // resize.
    if (m_view) {
        MapViewport v = *m_view;
        v.area = area;
        return v;
    }
    return wholeRouteView(m_map, m_projection, area, 50);
}

void RouteMapPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_map.isEmpty()) {
        painter.fillRect(rect(), Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No route to draw yet"));
        // Dropping the layout keeps clicks from hitting points of a route no longer shown.
        m_layout = {};
        return;
    }
    m_layout = paintRouteMap(
        painter, m_map, m_projection, currentView(),
        {.selectedLine = m_selected, .background = m_background.get(), .fillWhite = true});
    if (!m_note.isEmpty()) {
        painter.setPen(QColor(200, 0, 0));
        painter.drawText(QRectF(rect()).adjusted(6, 6, -60, -6),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         m_note + QStringLiteral("; the map is drawn without it."));
    }
}

void RouteMapPane::wheelEvent(QWheelEvent* event)
{
    if (!m_interactive || m_map.isEmpty()) {
        return;
    }
    // One ordinary wheel notch is 120 units, giving a factor of 1.25; two give 1.5625, and finer
    // devices give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    const MapViewport v = currentView();
    const double factor = std::pow(1.25, steps);
    // Never so far out that the hemisphere's edge shows, nor in past a few metres.
    const double scale = std::clamp(v.scale * factor, 0.002, 2000.0);
    // The factor is recomputed from the clamped scale, so at a limit it becomes 1 instead of the
    // requested zoom.
    m_view = v.zoomed(scale / v.scale, event->position());
    update();
    event->accept();
}

void RouteMapPane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = event->position();
        m_last = event->position();
        m_dragging = false;
    }
}

void RouteMapPane::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !m_interactive) {
        return;
    }
    const QPointF d = event->position() - *m_pressed;
    // Under 4 pixels of travel still counts as a click. m_last stays at the press point meanwhile,
    // so when a move from x = 100 reaches 105, the map shifts by the full 5.
    if (!m_dragging && std::hypot(d.x(), d.y()) < 4) {
        return;
    }
    m_dragging = true;
    m_view = currentView().dragged(event->position() - m_last);
    m_last = event->position();
    update();
}

void RouteMapPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        return;
    }
    m_pressed.reset();
    // With interaction off m_dragging is never set, so a release still selects a checkpoint.
    if (!m_dragging) {
        if (const std::optional<int> line = lineAt(event->position())) {
            emit waypointClicked(*line);
        }
    }
    m_dragging = false;
}

void RouteMapPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_interactive && event->button() == Qt::LeftButton) {
        showWholeRoute();
    }
}

std::optional<int> RouteMapPane::lineAt(QPointF position) const
{
    // At 96 dpi this comes to about 10.7 pixels.
    const double reach = 4 * logicalDpiY() / 72.0 * 2;
    std::optional<int> found;
    double best = reach;
    // Both sizes are checked because a new m_map can arrive before the repaint that renews
    // m_layout.
    for (qsizetype i = 0; i < m_layout.points.size() && i < m_map.points.size(); ++i) {
        const auto& p = m_layout.points[i];
        if (!p || !m_map.points[i].line) {
            continue;
        }
        const double d = std::hypot(p->x() - position.x(), p->y() - position.y());
        // On equal distances the later point wins, as when a route passes the same checkpoint
        // twice.
        if (d <= best) {
            best = d;
            found = m_map.points[i].line;
        }
    }
    return found;
}

RouteMapPane* installRouteMap(frmRouteEditor& editor, AppContext& ctx)
{
    auto* pane = new RouteMapPane(&editor);
    frmRouteEditor* e = &editor;
    auto redraw = [pane, e, &ctx] {
        pane->setBackgroundPath(ctx.settings.value(SettingKey::MapBackground));
        try {
            pane->setRouteMap(readRouteMap(ctx.db, e->state().results));
        } catch (const std::exception&) {
            pane->setRouteMap({}); // a database that cannot be read draws nothing
        }
    };
    // The pane is the context object, so the connection ends with it; ctx is held by reference and
    // must outlive the pane.
    QObject::connect(e, &frmRouteEditor::recalculated, pane, redraw);
    QObject::connect(e, &frmRouteEditor::currentLegChanged, pane,
                     [pane](std::optional<int> line) { pane->setSelectedLine(line); });
    QObject::connect(pane, &RouteMapPane::waypointClicked, e,
                     [e](int line) { e->selectLeg(line); });
    editor.setSidePane(pane);
    // Fills the pane at once instead of waiting for the next recalculation.
    redraw();
    return pane;
}

} // namespace corvane
