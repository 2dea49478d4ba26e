#pragma once

#include <QGroupBox>

class QLabel;

/// A group box with a small picture at the left end of its title; the title leaves room
/// for it with leading blanks.
class IconGroupBox : public QGroupBox {
    Q_OBJECT
public:
    IconGroupBox(const QString& title, QWidget* parent);

    /// Places label (holding the picture) over the start of the title.
    void setIconLabel(QLabel* label);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeIcon();
    QLabel* iconLabel = nullptr;
};
