#pragma once

#include "db/schemaupgrade.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace corvane {

// The small window that shows the structure upgrade's progress at start.
class frmDBUpdate : public QDialog, public UpgradeProgress {
    Q_OBJECT
public:
    explicit frmDBUpdate(QWidget* parent = nullptr);

    void show() override;
    void setMessage(const QString& text) override;
    void setRange(int minimum, int maximum) override;
    void setValue(int value) override;
    void pause(int steps) override;
    void close() override;

private:
    QLabel* m_message;
    QProgressBar* m_progress;
};

} // namespace corvane
