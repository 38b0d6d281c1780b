#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a user name and a password. The prompt is shown as plain text,
// since it may carry a name that came over the network; the password box
// shows no characters.
class LoginDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginDialog)

public:
    LoginDialog(const QString &title, const QString &prompt, QWidget *parent = nullptr);

    QString user() const;
    QString password() const;
    QLineEdit *userBox() const { return m_user; }
    QLineEdit *passwordBox() const { return m_password; }

private:
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};
