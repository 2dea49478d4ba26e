#pragma once

#include <QObject>
#include <functional>

/// Lets a text area take files dropped on it: a local file dropped opens (through open), while
/// dropped text stays text, as the area handles it itself. Installed on the area's viewport.
class TextFileDrop : public QObject {
    Q_OBJECT
public:
    TextFileDrop(QWidget* viewport, std::function<void(const QString& path)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const std::function<void(const QString&)> open;
};
