#pragma once
#include <QMainWindow>

namespace PyrandelClient {

// The client's main window: one module page as central widget and the notification area in its corner.
class CClientMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit CClientMainWindow(QWidget* pParent = nullptr);
    void SetPage(QWidget* pPage, const QString& strTitle);
    // Takes the page back before the module deletes it.
    void TakePage();
    bool SaveScreenshot(const QString& strPath);
};

} // namespace PyrandelClient
