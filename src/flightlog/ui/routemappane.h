// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/maplayout.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace corvane {

struct AppContext;
struct MapBackground;
class frmRouteEditor;

// The route map on the screen: the whole route at first; the wheel zooms about the pointer, a
// drag moves the map and a double click shows the whole route again. A click on a checkpoint
// tells its grid row. The coastlines are read once; when they cannot be, a note on the map says
// why and the route is drawn without them.
class RouteMapPane : public QWidget {
    Q_OBJECT

public:
    explicit RouteMapPane(QWidget* parent = nullptr);
    ~RouteMapPane() override;

    // A route with other points is shown whole; new figures on the same points keep the view.
    void setRouteMap(const RouteMap& map);
    const RouteMap& routeMap() const { return m_map; }
    // An empty path draws no background.
    void setBackgroundPath(const QString& path);
    std::shared_ptr<const MapBackground> background() const { return m_background; }
    // Why the background is not drawn; empty when it is, or when none is chosen.
    const QString& note() const { return m_note; }
    void setSelectedLine(std::optional<int> line);
    std::optional<int> selectedLine() const { return m_selected; }
    void showWholeRoute();
    // Where the route's point `index` was last drawn, in the pane's coordinates.
    std::optional<QPointF> drawnPoint(int index) const;
    bool interactive() const { return m_interactive; }
    void setInteractive(bool on) { m_interactive = on; }

signals:
    void waypointClicked(int line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return {420, 360}; }

private:
    MapViewport currentView() const;
    std::optional<int> lineAt(QPointF position) const;

    RouteMap m_map;
    MapProjection m_projection{0, 0};
    std::optional<MapViewport> m_view; // none: the whole route, whatever the size
    MapLayout m_layout;
    std::optional<int> m_selected;
    std::shared_ptr<const MapBackground> m_background;
    QString m_backgroundPath;
    QString m_note;
    std::optional<QPointF> m_pressed;
    QPointF m_last;
    bool m_dragging = false;
    bool m_interactive = true;
};

// Puts the route map beside the editor's grid: redrawn after every recalculation, the current
// row's leg marked, a clicked checkpoint's row made current. The background is the one the
// preferences name, read again when they change it.
RouteMapPane* installRouteMap(frmRouteEditor& editor, AppContext& ctx);

} // namespace corvane
