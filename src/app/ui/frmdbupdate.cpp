// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/frmdbupdate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

namespace corvane {

frmDBUpdate::frmDBUpdate(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_message(new QLabel(this)), m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmDBUpdate"));
    setWindowTitle(QStringLiteral("Updating Corvane Database structure"));
    m_message->setObjectName(QStringLiteral("lblMsg"));
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_progress);
    setFixedSize(360, 100);
}

void frmDBUpdate::open(const QString& caption)
{
    setWindowTitle(caption);
    QDialog::show();
    QCoreApplication::processEvents();
}

void frmDBUpdate::setText(const QString& text)
{
    m_message->setText(text);
}

void frmDBUpdate::setRange(int maximum)
{
    m_progress->setRange(0, maximum);
}

void frmDBUpdate::setValue(int value)
{
    m_progress->setValue(value);
    QCoreApplication::processEvents();
}

bool frmDBUpdate::processEvents()
{
    QCoreApplication::processEvents();
    return false;
}

void frmDBUpdate::linger(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

void frmDBUpdate::close()
{
    QDialog::close();
}

} // namespace corvane
