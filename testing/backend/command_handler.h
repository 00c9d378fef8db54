// POST "/command": the commands the application sends, applied to the account's
// state, each followed by the hub pushes other devices learn the change from.
#pragma once

#include "backend/backend_context.h"

namespace corvane::backend {

class CommandHandler {
public:
    explicit CommandHandler(BackendContext& context) : _ctx(context) {}

    HttpResponse handle(const HttpRequest& request);

    // A command larger than this is refused with 413; the largest the application
    // sends (a board's item sets) is far smaller.
    static constexpr qsizetype maxCommandBytes = 2 * 1024 * 1024;
    // A page's text and composed items together.
    static constexpr qsizetype maxPageBytes = 64 * 1024;

    // The hub messages, also used by tests to build expectations.
    static Json broadcastMessage(const Account& account, const Signal& signal);
    static Json deviceMessage(const char* name, const Account& account, const Device& device);

private:
    struct Command {
        Json body;
        Caller caller;
        Account* account = nullptr;
        QString deviceId;
        QString userId;
        QString created;
    };
    using Result = std::optional<HttpResponse>;  // nullopt = applied, else the refusal

    Result apply(const QString& name, const Command& c);
    Result broadcastSignal(const Command& c);
    Result acknowledgeSignal(const Command& c);
    // Whether a page takes one more acknowledgement of this login: a computer's own within the
    // devices a login may add (at that bound in place of the one of the computer that came
    // latest, when this one came before it), ids of a token of no device within their shares.
    bool makeRoomForAck(Account& account, Signal& page, const QString& login, bool bound,
                        const QString& deviceId) const;
    Result registerDevice(const Command& c, bool signIn);
    Result logMessage(const Command& c);
    Result selectDeviceChannels(const Command& c);
    Result setActiveChannel(const Command& c);
    Result createLayout(const Command& c);
    Result replaceLayoutItemSets(const Command& c);
    Result assignLayoutToChannel(const Command& c);
    Result createChannel(const Command& c);
    Result renameChannel(const Command& c);
    Result deleteChannel(const Command& c);
    Result setChannelPreferences(const Command& c);
    Result setDevicePreferences(const Command& c);

    // The state file's record of what an applied command changed; nullopt when nothing.
    static std::optional<Json> recordOf(const QString& name, const Command& c);
    // The caller's role and device, and the bounds of the envelope's fields.
    Result checkCaller(const QString& name, const Command& c) const;
    // A member's write of the staff register, the one shared board every device writes.
    static bool isStaffRegisterWrite(const QString& name, const Command& c);
    static Result tooLong(const QString& value, qsizetype max, const char* what);
    QStringList channelList(const Json& body, const char* key) const;
    Result tooLargeBoards(qint64 totalBytes) const;
    Result tooLongName(const QString& name) const;
    // The command's device, added when new; null with the refusal when no more may be added.
    Device* ensureDevice(const Command& c, Result* refusal);
    void pushLayoutChanged(const Command& c, const QString& layoutId);
    void pushChannelChanged(const Command& c, const QString& channelId, const QString& layoutId);
    void pushDevice(const Command& c, const char* name, const Device& device);

    BackendContext& _ctx;
};

}  // namespace corvane::backend
