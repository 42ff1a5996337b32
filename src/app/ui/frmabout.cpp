// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/frmabout.h"

#include "app/systeminfo.h"
#include "base/appcontext.h"
#include "base/prompter.h"
#include "base/ui/placement.h"
#include "base/version.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmAbout::frmAbout(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ctx(ctx), m_lblTitle(new QLabel(applicationTitle(), this)),
      m_lblVersion(new QLabel(QStringLiteral("Version ") + programVersion(), this)),
      m_lblDescription(new QLabel(
          tr("A flight planner for light-aircraft pilots flying under instrument flight rules."),
          this)),
      m_btnOK(new QPushButton(tr("OK"), this)),
      m_btnSysInfo(new QPushButton(tr("&System Info..."), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + applicationTitle());
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnSysInfo->setObjectName(QStringLiteral("btnSysInfo"));

    QFont titleFont = m_lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    m_lblTitle->setFont(titleFont);

    // OK is both the default and the cancel button: Enter and Esc close the box alike, and
    // QDialog maps Esc to reject().
    m_btnOK->setDefault(true);
    m_btnSysInfo->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnSysInfo);
    buttons->addWidget(m_btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblTitle);
    layout->addWidget(m_lblVersion);
    layout->addSpacing(8);
    layout->addWidget(m_lblDescription);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnSysInfo, &QPushButton::clicked, this, &frmAbout::showSystemInfo);

    adjustSize();
    centreOnScreen(this);
}

void frmAbout::showSystemInfo()
{
    if (!startSystemInfo(m_ctx.machine, m_ctx.launcher)) {
        m_ctx.prompter.message(SystemInfoUnavailableText, MessageIcon::None, MessageButtons::Ok);
    }
}

} // namespace corvane
