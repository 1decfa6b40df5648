/*
 * Runs the action and turns an SqlError or std::exception into an error box and false; anything
 * else thrown passes through.
 */
#include "DbAction.h"

#include "Dialogs.h"
#include "platform/sql/SqlError.h"

#include <QWidget>

bool runAction(QWidget* window, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const SqlError& e) {
        Dialogs::error(window, e.text());
    } catch (const std::exception& e) {
        Dialogs::error(window, QString::fromUtf8(e.what()));
    }
    return false;
}
