// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/importfile.h"

#include <QDialog>

namespace corvane {

// Asks whether a record whose key is stored already replaces the stored one. Made afresh for
// each question; its close box means "Keep This".
class frmReplace : public QDialog {
    Q_OBJECT
public:
    frmReplace(const QString& first, const QString& second, int record, QWidget* parent = nullptr);

    ReplaceChoice choice() const { return m_choice; }

    static ReplaceChoice ask(const QString& first, const QString& second, int record,
                             QWidget* parent);

private:
    ReplaceChoice m_choice = ReplaceChoice::KeepThis;
};

} // namespace corvane
