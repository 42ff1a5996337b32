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

void frmDBUpdate::show()
{
    QDialog::show();
    QCoreApplication::processEvents();
}

void frmDBUpdate::setMessage(const QString& text)
{
    m_message->setText(text);
}

void frmDBUpdate::setRange(int minimum, int maximum)
{
    m_progress->setRange(minimum, maximum);
}

void frmDBUpdate::setValue(int value)
{
    m_progress->setValue(value);
    QCoreApplication::processEvents();
}

void frmDBUpdate::pause(int steps)
{
    // A short idle so each step can be seen: a count of 12000 is about 40 ms.
    QElapsedTimer timer;
    timer.start();
    const qint64 ms = steps / 300;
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
