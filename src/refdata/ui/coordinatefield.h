// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace corvane {

// The masked entry field of a latitude ("N60 25.25"), longitude ("E025 10.10") or variation
// ("E007"). Letters are turned to upper case, unfilled places show "_", and the "+" and "-" keys
// type the hemisphere letters (N/S, or E/W) so a signed number can be keyed as the pilot reads it.
class CoordinateField : public QLineEdit {
    Q_OBJECT

public:
    enum class Kind { Latitude, Longitude, Variation };

    // The object name defaults to the field's name in the waypoint window: mskLat, mskLon, mskVar.
    explicit CoordinateField(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

    // The text with its fixed blank and "." and any remaining prompt characters, as
    // ParseLatitude, ParseLongitude and ParseVariation expect it (an emptied latitude field gives
    // "___ __.__").
    QString maskedText() const;

    // The hint shown beside the field.
    static QString formatHint(Kind kind);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Kind m_kind;
};

} // namespace corvane
