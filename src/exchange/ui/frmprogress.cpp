// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ui/frmprogress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace corvane {

// Displays the progress of long work in a modeless window and tells that work when to stop. The
// setters for text and value just store what they get; the widgets change when showValues() runs,
// from setRange() or processEvents(). The work must therefore call processEvents() regularly, both
// to move the display and to learn of a stop from its return value.
frmProgress::frmProgress(std::function<bool()> stopRequested, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_stopRequested(std::move(stopRequested)), m_lblMsg(new QLabel(this)),
      m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmProgress"));
    setModal(false);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblMsg);
    layout->addWidget(m_progress);
    setMinimumWidth(420);
}

void frmProgress::open(const QString& caption)
{
    setWindowTitle(caption);
    QDialog::show();
    QCoreApplication::processEvents();
}

void frmProgress::setText(const QString& text)
{
    m_text = text;
}

void frmProgress::setRange(int maximum)
{
    m_progress->setRange(0, maximum);
    m_value = 0;
    showValues();
}

void frmProgress::setValue(int value)
{
    m_value = value;
}

void frmProgress::showValues()
{
    if (m_lblMsg->text() != m_text) {
        m_lblMsg->setText(m_text);
    }
    // QProgressBar ignores a value beyond its range, so 120 of 100 is shown as 100 instead of
    // leaving the bar where it was.
    m_progress->setValue(std::min(m_value, m_progress->maximum()));
}

bool frmProgress::processEvents()
{
    showValues();
    QCoreApplication::processEvents();
    return m_stopRequested && m_stopRequested();
}

void frmProgress::close()
{
    // Hiding keeps the object for its owner to destroy, and lets open() show it again.
    QDialog::hide();
}

} // namespace corvane
