// A bare Qt window for start-up comparisons: the main window's client size,
// caption and Chinese texts in plain labels and buttons, nothing else. The
// start-up benchmark measures the real program against it.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("基于tcp的简单客户/服务器程序－客户端"));
    window.move(194, 111);
    window.resize(422, 369);
    const struct {
        const char16_t *text;
        int left, top;
    } labels[] = {{u"客户端", 140, 8},
                  {u"主机", 9, 45},
                  {u"端口", 165, 45},
                  {u"可选命令：", 9, 136},
                  {u"与服务器通信", 8, 108}};
    for (const auto &label : labels)
        (new QLabel(QString::fromUtf16(label.text), &window))->move(label.left, label.top);
    const struct {
        const char16_t *text;
        int left, top;
    } buttons[] = {
        {u"连接", 82, 69}, {u"断开", 160, 69}, {u"发送命令", 157, 150}, {u"退出", 338, 328}};
    for (const auto &button : buttons)
        (new QPushButton(QString::fromUtf16(button.text), &window))
            ->setGeometry(button.left, button.top, 75, 25);
    window.show();
    return app.exec();
}
