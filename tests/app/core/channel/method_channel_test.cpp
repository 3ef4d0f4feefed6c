/*
 * Checks the binary method codec that encodes and decodes values, calls and replies, and that it
 * refuses malformed input. Also checks the log formatting of values. Calls are exchanged between
 * the host and UI ends of a window channel over two linked messengers, and handler outcomes come
 * back as results or exceptions. Lenient boolean argument reading is tested, and RealWindowService
 * writes one log line per window request.
 */
#include "await_task.h"
#include "core/channel/method_channel.h"
#include "core/channel/window_service.h"
#include "core/diagnostics/app_log.h"
#include "file_contents.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace {
// The host's and one UI engine's ends of a window channel.
struct LinkedChannels {
    // Declared before the channels, so both messengers exist when the channels are built on them.
    BinaryMessenger hostMessenger, uiMessenger;
    MethodChannel host{windowChannelName, hostMessenger};
    MethodChannel ui{windowChannelName, uiMessenger};
    // Linking is done in the constructor body, after every member has been constructed.
    LinkedChannels() { BinaryMessenger::link(hostMessenger, uiMessenger); }
};
} // namespace

TEST(MethodCodecTest, ValuesRoundTrip)
{
    // One map holding every value kind, including null and an empty nested list, so a single round
    // trip covers them all.
    const QVariantMap nested{{"on", true}, {"name", QStringLiteral("saveLog")}, {"n", qint64(-5)},
                             {"x", 1.25}, {"none", QVariant()}, {"list", QVariantList{1, "zwei", QVariantList{}}}};
    for (const QVariant &value : {QVariant(), QVariant(false), QVariant(std::numeric_limits<qint64>::min()),
                                  QVariant(-0.5), QVariant(QStringLiteral("Grüße ♪")), QVariant(nested)}) {
        EXPECT_EQ(decodeMethodValue(encodeMethodValue(value)), value) << formatMethodValue(value).toStdString();
    }
    const MethodCall call = decodeMethodCall(encodeMethodCall({"toggleAlwaysOnTop", QVariantMap{{"on", true}}}));
    EXPECT_EQ(call.method, "toggleAlwaysOnTop");
    EXPECT_EQ(call.arguments, QVariant(QVariantMap{{"on", true}}));
    const MethodReply error = decodeMethodReply(encodeMethodReply(MethodReply::failure("E1", "no window", 3)));
    EXPECT_EQ(error.kind, MethodReply::Kind::error);
    EXPECT_EQ(error.code, "E1");
    EXPECT_EQ(error.message, "no window");
    // An empty reply decodes as not-implemented rather than as an error.
    EXPECT_EQ(decodeMethodReply(QByteArray()).kind, MethodReply::Kind::notImplemented);
}

TEST(MethodCodecTest, MalformedBytesAreErrors)
{
    const QByteArray valid = encodeMethodValue(QVariantMap{{"name", "clear"}});
    // Every strict prefix of a valid encoding must be refused, as must one trailing byte after it.
    for (qsizetype cut = 0; cut < valid.size(); ++cut)
        EXPECT_THROW(decodeMethodValue(valid.left(cut)), MethodCodecError) << "cut at " << cut;
    EXPECT_THROW(decodeMethodValue(valid + 'x'), MethodCodecError);
    EXPECT_THROW(decodeMethodValue(QByteArray("\x05\x02\x00\x00\x00\xff\xfe", 7)), MethodCodecError); // bad UTF-8
    EXPECT_THROW(decodeMethodValue(QByteArray("\x06\xff\xff\xff\xff", 5)), MethodCodecError);          // negative count
    EXPECT_THROW(decodeMethodValue(QByteArray("\x09", 1)), MethodCodecError);                          // unknown type
    EXPECT_THROW(decodeMethodValue(QByteArray(100000, '\x06')), MethodCodecError);                     // deep nesting
    EXPECT_THROW(decodeMethodReply(QByteArray("\x07", 1)), MethodCodecError);
}

TEST(MethodCodecTest, FormatsLikeTheWindowLog)
{
    EXPECT_EQ(formatMethodValue(QVariantMap{{"on", true}}), "{on: true}");
    // QVariantMap keeps keys in sorted order, so "name" comes before "scale", and a whole double
    // keeps its ".0".
    EXPECT_EQ(formatMethodValue(QVariantMap{{"name", "saveLog"}, {"scale", 1.0}}), "{name: saveLog, scale: 1.0}");
    EXPECT_EQ(formatMethodValue(QVariantList{1, QVariant()}), "[1, null]");
}

TEST(MethodChannelTest, CallsRepliesErrorsAndMissingHandlers)
{
    LinkedChannels link;
    std::vector<QString> received;
    // Each handler outcome maps to a different result on the UI side: success, an error reply, a
    // thrown exception, and not-implemented.
    link.host.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodReply> {
        received.push_back(call.method);
        if (call.method == "setAlwaysOnTop")
            co_return MethodReply::success();
        if (call.method == "activateApp")
            co_return MethodReply::failure("busy", "not now");
        if (call.method == "throw")
            throw std::runtime_error("handler broke");
        co_return MethodReply::notImplemented();
    });

    // A success reply without a value resolves to a null QVariant.
    EXPECT_EQ(awaitTask(link.ui.invokeMethod("setAlwaysOnTop", QVariantMap{{"on", true}})), QVariant());
    try {
        awaitTask(link.ui.invokeMethod("activateApp"));
        FAIL() << "an error reply must fail the call";
    } catch (const PlatformException &e) {
        EXPECT_EQ(e.code(), "busy");
        EXPECT_EQ(e.message(), "not now");
    }
    // A handler that throws still reaches the caller as a PlatformException rather than escaping
    // the channel.
    EXPECT_THROW(awaitTask(link.ui.invokeMethod("throw")), PlatformException);
    EXPECT_THROW(awaitTask(link.ui.invokeMethod("unknown")), MissingPluginException);
    // The handler ran for all four calls in order, including the one it did not implement.
    EXPECT_EQ(received, (std::vector<QString>{"setAlwaysOnTop", "activateApp", "throw", "unknown"}));

    link.host.setMethodCallHandler({});
    // Without a handler the call fails as a missing plugin, and it fails the same way once the
    // messengers are unlinked.
    EXPECT_THROW(awaitTask(link.ui.invokeMethod("setAlwaysOnTop")), MissingPluginException);
    link.hostMessenger.unlink();
    EXPECT_THROW(awaitTask(link.ui.invokeMethod("setAlwaysOnTop")), MissingPluginException);
}

TEST(MethodChannelTest, DeliveryWaitsForTheEventLoop)
{
    LinkedChannels link;
    bool handled = false;
    link.host.setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodReply> {
        handled = true;
        co_return MethodReply::success();
    });
    // The task is created here but not yet awaited.
    auto pending = link.ui.invokeMethod("openKeyboard");
    EXPECT_FALSE(handled) << "the host handles a call on a later turn, not inside the sender";
    awaitTask(std::move(pending));
    EXPECT_TRUE(handled);
}

TEST(MethodChannelTest, LenientBooleans)
{
    EXPECT_TRUE(boolArgument(QVariantMap{{"on", true}}, "on"));
    EXPECT_FALSE(boolArgument(QVariantMap{{"on", false}}, "on"));
    // Only a real boolean true counts. A string "true", the number 1, a missing key, a null value
    // or a non-map argument all give false.
    EXPECT_FALSE(boolArgument(QVariantMap{{"on", "true"}}, "on"));
    EXPECT_FALSE(boolArgument(QVariantMap{{"on", 1}}, "on"));
    EXPECT_FALSE(boolArgument(QVariantMap{}, "on"));
    EXPECT_FALSE(boolArgument(QVariant(), "on"));
    EXPECT_FALSE(boolArgument(QVariantList{true}, "on"));
}

TEST(RealWindowServiceTest, LogsEveryRequestAndPassesFailuresOn)
{
    QTemporaryDir dir;
    AppLog log(dir.path());
    LinkedChannels link;
    link.host.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodReply> {
        if (call.method == "openKeyboard")
            co_return MethodReply::failure("no-window", "keyboard window missing");
        co_return call.method == "shrug" ? MethodReply::notImplemented() : MethodReply::success();
    });
    // Requests go through the UI end, and each is logged to the AppLog under the temporary
    // directory.
    RealWindowService service(link.ui, log);
    awaitTask(service.setAlwaysOnTop(true));
    awaitTask(service.activateApp());
    // A failure reply is passed on to the caller as PlatformException after being logged.
    EXPECT_THROW(awaitTask(service.openKeyboard()), PlatformException);

    const QStringList lines = fileLines(log.path());
    // One line per request, failures included.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("[window] setAlwaysOnTop ok {on: true}")) << lines[0].toStdString();
    // A request without arguments logs its arguments as an empty map "{}".
    EXPECT_TRUE(lines[1].endsWith("[window] activateApp ok {}")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("[window] openKeyboard FAILED: ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("keyboard window missing"));
    EXPECT_FALSE(lines[2].contains("ERROR: ")) << "a failed window request is an information line";
}
