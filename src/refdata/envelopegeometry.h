// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/aircraftenvelope.h"

#include <QList>

namespace corvane {

// Geometry of a numeric CG envelope, in (cg, weight) units. The boundary belongs to the envelope:
// a loading exactly on a limit is within it. Collinearity is decided with a tolerance relative to
// the lengths involved, so a point computed onto an edge is not thrown out by rounding.

// Whether p lies on the closed segment a-b.
bool pointOnSegment(EnvelopePoint a, EnvelopePoint b, EnvelopePoint p);

// Whether the closed segments a1-a2 and b1-b2 share at least one point: a crossing, a touch at an
// end or a vertex, or a collinear overlap.
bool segmentsIntersect(EnvelopePoint a1, EnvelopePoint a2, EnvelopePoint b1, EnvelopePoint b2);

// Whether p is inside the polygon by the even-odd rule, a point on an edge or a vertex counting as
// inside. A polygon of fewer than three vertices contains nothing.
bool pointInEnvelope(const QList<EnvelopePoint>& polygon, EnvelopePoint p);

// Whether every point of the segment a-b is inside the polygon (boundary included). Both ends
// inside is not enough: the segment may leave a concave envelope between them.
bool segmentInEnvelope(const QList<EnvelopePoint>& polygon, EnvelopePoint a, EnvelopePoint b);

} // namespace corvane
