// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace corvane {

// Where the map plane (NM, y North) lands on the paint device (y down): the plane point shown at
// the area's centre and the device units per NM.
struct MapViewport {
    QRectF area;
    QPointF centre;
    double scale = 1;

    QPointF toDevice(QPointF plane) const
    {
        return area.center() +
               QPointF((plane.x() - centre.x()) * scale, (centre.y() - plane.y()) * scale);
    }
    QPointF toPlane(QPointF device) const
    {
        const QPointF d = device - area.center();
        return {centre.x() + d.x() / scale, centre.y() - d.y() / scale};
    }

    // The points fill the area with `margin` device units kept free at each side; one point or
    // none is shown 20 NM across.
    static MapViewport fit(const QRectF& area, const QList<QPointF>& plane, double margin);
    // Zoomed by `factor` about the device point `at`, which stays where it is.
    MapViewport zoomed(double factor, QPointF at) const;
    // Moved with the pointer by `by` device units.
    MapViewport dragged(QPointF by) const;
};

// A text's box, turned by `angle` degrees (clockwise on the device, as QPainter turns).
struct OrientedBox {
    QPointF centre;
    QSizeF size;
    double angle = 0;

    std::array<QPointF, 4> corners() const;
    bool overlaps(const OrientedBox& other) const;
    bool crosses(const QLineF& segment) const;
    bool contains(QPointF p) const;
    QRectF bounds() const;
};

} // namespace corvane
