/*
 * Shows one module page at a time as the central widget, hands it back before its owner deletes
 * it, and saves pictures of the window. The window is passed to the KvMessageNotify singleton when
 * it is built.
 */
#include "CClientMainWindow.h"

#include <QLabel>
#include <QPixmap>

#include "rurav/KvMessageNotify.h"

namespace PyrandelClient {

CClientMainWindow::CClientMainWindow(QWidget* pParent)
    : QMainWindow(pParent)
{
    setObjectName("PyrandelClientMainWindow");
    resize(1280, 860);
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().SetHostWindow(this);
}

void CClientMainWindow::SetPage(QWidget* pPage, const QString& strTitle)
{
    setWindowTitle(strTitle);
    setCentralWidget(pPage);
}

void CClientMainWindow::TakePage()
{
    QWidget* pPage = takeCentralWidget();
    if (pPage)
        pPage->setParent(nullptr);
    // setCentralWidget deletes the previous central widget, so the page is taken out first and a
    // throwaway label takes its place. The next SetPage then deletes only that label.
    setCentralWidget(new QLabel(this));
}

bool CClientMainWindow::SaveScreenshot(const QString& strPath)
{
    return grab().save(strPath);
}

} // namespace PyrandelClient
