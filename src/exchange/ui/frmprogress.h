// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/progress.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

namespace corvane {

// The progress window of an export or import. It does not block the other windows: while it is
// shown the planner's events keep running, paced by the work.
class frmProgress : public QDialog, public Progress {
    Q_OBJECT
public:
    // `stopRequested` tells the work whether the program is ending.
    explicit frmProgress(std::function<bool()> stopRequested, QWidget* parent = nullptr);

    void open(const QString& caption) override;
    void setText(const QString& text) override;
    void setRange(int maximum) override;
    void setValue(int value) override;
    bool processEvents() override;
    void close() override;

private:
    void showValues();

    std::function<bool()> m_stopRequested;
    QLabel* m_lblMsg;
    QProgressBar* m_progress;
    QString m_text;
    int m_value = 0;
};

} // namespace corvane
