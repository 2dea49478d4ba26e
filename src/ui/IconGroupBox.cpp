/*
 * Keeps a label over the start of a group box's title, placing it when it is set and again at each
 * resize.
 */
#include "ui/IconGroupBox.h"

#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>

IconGroupBox::IconGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void IconGroupBox::setIconLabel(QLabel* label) {
    iconLabel = label;
    label->setParent(this);
    placeIcon();
}

void IconGroupBox::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    placeIcon();
}

void IconGroupBox::placeIcon() {
    // A resize can come before setIconLabel() has given a label.
    if (!iconLabel) return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect title =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    const QSize size = iconLabel->sizeHint();
    // Centred on the title's height: a middle at y 10 and a label 16 high give a top of 2.
    iconLabel->setGeometry(title.left(), title.center().y() - size.height() / 2, size.width(),
                           size.height());
    iconLabel->raise();
}
