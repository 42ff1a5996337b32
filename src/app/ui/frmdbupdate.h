// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace corvane {

// The small window that shows the structure upgrade's progress at start.
class frmDBUpdate : public QDialog, public Progress {
    Q_OBJECT
public:
    explicit frmDBUpdate(QWidget* parent = nullptr);

    void open(const QString& caption) override;
    void setText(const QString& text) override;
    void setRange(int maximum) override;
    void setValue(int value) override;
    // The upgrade is one transaction: it runs to its end.
    bool processEvents() override;
    void linger(int ms) override;
    void close() override;

private:
    QLabel* m_message;
    QProgressBar* m_progress;
};

} // namespace corvane
