#pragma once
#include <QSplitter>

namespace RuRAV {

// QSplitter with the client's handle look.
class KvCustomSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit KvCustomSplitter(QWidget* pParent = nullptr);
    explicit KvCustomSplitter(Qt::Orientation orientation, QWidget* pParent = nullptr);
    ~KvCustomSplitter() override;
};

} // namespace RuRAV
