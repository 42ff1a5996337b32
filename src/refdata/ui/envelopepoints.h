// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/aircraftenvelope.h"

#include <QWidget>

class QTableWidget;

namespace corvane {

// The numeric CG envelope as a table of points (CG, weight) in the user's number format, with
// the buttons that add a point at the end, insert one above the current, delete the current and
// move it up or down.
class EnvelopePointsEditor : public QWidget {
    Q_OBJECT

public:
    explicit EnvelopePointsEditor(QWidget* parent = nullptr);

    void setPoints(const QList<EnvelopePoint>& points);
    // The typed texts, one (CG, weight) pair per row.
    QList<QPair<QString, QString>> texts() const;
    // The points that read as numbers, for drawing while the pilot types.
    QList<EnvelopePoint> readablePoints() const;
    QTableWidget* table() const { return m_table; }

signals:
    void changed();

private:
    void insertRow(int row);
    void moveCurrent(int by);

    QTableWidget* m_table;
};

} // namespace corvane
