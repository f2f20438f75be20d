// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/PipeWireOutput.h"

#include "sound/Mixer.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Plays the mixer through a PipeWire stream. Open looks for a socket, starts a loop thread,
// connects, waits until the server has answered and shown a sink, then connects a stream whose
// process callback lets the mixer render straight into the server's buffer. The loop's callbacks
// record what happened in this struct and signal; WaitFor, called with the loop locked, wakes and
// looks again. The struct owns every PipeWire object, and its destructor copes with a half-made
// connection, so Open can give up at any step. The mixer must outlive it.
struct TPipeWireOutput::Connection
{
    explicit Connection(TSoundMixer &mixer)
        : mixer(mixer)
    { }
    ~Connection();
    bool WaitFor(bool (Connection::*done)() const, std::chrono::milliseconds limit);
    // A broken connection ends the wait as well, so Open tests broken after WaitFor returns true.
    bool Synced() const { return synced || broken.load(); }
    bool Settled() const
    {
        return broken.load() || state == PW_STREAM_STATE_PAUSED
            || state == PW_STREAM_STATE_STREAMING;
    }

    TSoundMixer &mixer;
    pw_thread_loop *loop = nullptr;
    pw_context *context = nullptr;
    pw_core *core = nullptr;
    pw_registry *registry = nullptr;
    pw_stream *stream = nullptr;
    spa_hook coreListener {};
    spa_hook registryListener {};
    spa_hook streamListener {};
    // What pw_core_sync returned; OnCoreDone accepts only the answer bearing it.
    int syncSeq = 0;
    bool synced = false;
    bool sinkSeen = false;
    pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;
    std::string error;
    // Atomic because Broken reads it without the loop's lock. Nothing sets it back to false.
    std::atomic<bool> broken { false };
};

namespace {

// Two channels of two bytes: 4 bytes a frame.
constexpr int kFrameBytes = TSoundMixer::Channels * int(sizeof(std::int16_t));
// Answers from a server on this computer come within milliseconds; a hung one is not waited for.
constexpr std::chrono::milliseconds kAnswerLimit(2000);

// Without a socket there is no server: nothing is loaded or started to find that out.
bool ServerSocketExists()
{
    // A remote named by the user need not be the default socket, so the connection attempt has to
    // decide.
    if (const char *remote = std::getenv("PIPEWIRE_REMOTE"); remote && *remote)
        return true;
    const char *dir = std::getenv("PIPEWIRE_RUNTIME_DIR");
    if (!dir || !*dir)
        dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir)
        return false;
    // Only existence is tested; a socket nobody answers on is found out when Open connects.
    return ::access((std::string(dir) + "/pipewire-0").c_str(), F_OK) == 0;
}

void SetIfGiven(pw_properties *properties, const char *key, const std::string &value)
{
    if (!value.empty())
        pw_properties_set(properties, key, value.c_str());
}

void OnCoreDone(void *data, uint32_t id, int seq)
{
    auto *c = static_cast<TPipeWireOutput::Connection *>(data);
    if (id == PW_ID_CORE && seq == c->syncSeq) {
        c->synced = true;
        pw_thread_loop_signal(c->loop, false);
    }
}

void OnCoreError(void *data, uint32_t id, int, int res, const char *message)
{
    auto *c = static_cast<TPipeWireOutput::Connection *>(data);
    // Errors about single objects are answered where they matter; the core's is the server's.
    if (id != PW_ID_CORE)
        return;
    // PipeWire passes res as a negative errno value, while strerror wants it positive.
    c->error = std::string(message ? message : "") + " (" + std::strerror(-res) + ")";
    c->broken = true;
    pw_thread_loop_signal(c->loop, false);
}

void OnGlobal(void *data, uint32_t, uint32_t, const char *type, uint32_t, const spa_dict *props)
{
    auto *c = static_cast<TPipeWireOutput::Connection *>(data);
    if (!props || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0)
        return;
    const char *mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
    // The match is exact: a node of another class, such as a source, does not count as a sound
    // output.
    if (mediaClass && std::strcmp(mediaClass, "Audio/Sink") == 0)
        c->sinkSeen = true;
}

void OnStateChanged(void *data, pw_stream_state, pw_stream_state state, const char *error)
{
    auto *c = static_cast<TPipeWireOutput::Connection *>(data);
    c->state = state;
    // UNCONNECTED is also the initial value of state, but that one is set without an event, so
    // here it means the stream has lost its connection.
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        // An event without a text leaves an earlier one standing for Open to report.
        if (error)
            c->error = error;
        c->broken = true;
    }
    // Signalled at every change, so that WaitFor tests Settled again at once.
    pw_thread_loop_signal(c->loop, false);
}

// On the server's real-time thread, once a cycle: exactly what the cycle asks for.
void OnProcess(void *data)
{
    auto *c = static_cast<TPipeWireOutput::Connection *>(data);
    pw_buffer *buffer = pw_stream_dequeue_buffer(c->stream);
    // With no buffer free the cycle is skipped, and the mixer's positions stay where they were.
    if (!buffer)
        return;
    spa_data &d = buffer->buffer->datas[0];
    if (d.data) {
        // The buffer's room in whole frames, lowered to what the server requests; a request of 0
        // means it named no amount. With 8192 bytes there is room for 2048 frames, and a request
        // of 1024 gives a chunk of 4096 bytes.
        std::uint64_t frames = d.maxsize / kFrameBytes;
        if (buffer->requested)
            frames = std::min(frames, buffer->requested);
        c->mixer.Render(static_cast<std::int16_t *>(d.data), std::size_t(frames));
        d.chunk->offset = 0;
        d.chunk->stride = kFrameBytes;
        d.chunk->size = std::uint32_t(frames * kFrameBytes);
    }
    // Queued even when it had no memory to fill, since a dequeued buffer has to go back to the
    // stream.
    pw_stream_queue_buffer(c->stream, buffer);
}

const pw_core_events &CoreEvents()
{
    // Static, because the listener's hook keeps a pointer to this table rather than a copy. Events
    // left null are not delivered.
    static const pw_core_events events = [] {
        pw_core_events e {};
        e.version = PW_VERSION_CORE_EVENTS;
        e.done = &OnCoreDone;
        e.error = &OnCoreError;
        return e;
    }();
    return events;
}

const pw_registry_events &RegistryEvents()
{
    // Only appearing objects are heard of; a sink that goes away does not clear sinkSeen.
    static const pw_registry_events events = [] {
        pw_registry_events e {};
        e.version = PW_VERSION_REGISTRY_EVENTS;
        e.global = &OnGlobal;
        return e;
    }();
    return events;
}

const pw_stream_events &StreamEvents()
{
    static const pw_stream_events events = [] {
        pw_stream_events e {};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = &OnStateChanged;
        e.process = &OnProcess;
        return e;
    }();
    return events;
}

} // namespace

// With the loop locked; the loop's thread runs the events meanwhile.
bool TPipeWireOutput::Connection::WaitFor(
    bool (Connection::*done)() const, std::chrono::milliseconds limit)
{
    // A steady clock, so setting the computer's time neither shortens nor stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested again after each wake, since any event may have signalled, and
    // before the deadline, so an answer that came in time counts. The wait itself gives up the
    // lock, which lets the callbacks run.
    while (!(this->*done)()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // In whole seconds; every event of the loop's ends it sooner.
        pw_thread_loop_timed_wait(loop, 1);
    }
    return true;
}

// Takes things down in the reverse order of their making. The stream, registry and core go under
// the lock, as the loop's thread is still running; the lock is released before the stop, which
// waits for that thread. The context goes once the thread has ended, and the loop it was built on
// goes last. A registry is left here only if Open gave up early.
TPipeWireOutput::Connection::~Connection()
{
    if (loop) {
        pw_thread_loop_lock(loop);
        if (stream)
            pw_stream_destroy(stream);
        // The hook lives in this struct, so it is unlinked before its proxy goes.
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy *>(registry));
        }
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
        }
        pw_thread_loop_unlock(loop);
        pw_thread_loop_stop(loop);
    }
    if (context)
        pw_context_destroy(context);
    if (loop)
        pw_thread_loop_destroy(loop);
}

// Follows SDL's variable for choosing a driver: unset or empty allows PipeWire, otherwise only the
// first name of the list counts, in any case. "PipeWire,alsa" gives true, "alsa,pipewire" false.
bool TPipeWireOutput::Wanted()
{
    const char *driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || !*driver)
        return true;
    std::string first(driver, std::strcspn(driver, ","));
    // tolower is defined only for unsigned char values and EOF, hence the parameter's type.
    std::transform(first.begin(), first.end(), first.begin(),
        [](unsigned char ch) { return char(std::tolower(ch)); });
    return first == "pipewire";
}

// Returns null with the reason in why when a step fails; c then cleans up whatever was made so
// far. It can block the caller while it waits for the server, twice at most.
std::unique_ptr<TPipeWireOutput> TPipeWireOutput::Open(TSoundMixer &mixer,
    const SdlSoundIdentity &identity, int rate, int latencyFrames, std::string &why)
{
    if (!ServerSocketExists()) {
        why = "no PipeWire server";
        return nullptr;
    }
    static std::once_flag initialised;
    // Once for the process, however often an output is opened, and not before a server seems to be
    // there.
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });

    auto c = std::make_unique<Connection>(mixer);
    c->loop = pw_thread_loop_new("vovedad-sound", nullptr);
    if (!c->loop) {
        why = "cannot start PipeWire's thread";
        return nullptr;
    }
    // The client configuration with real-time data threads, as a desktop's players use.
    pw_properties *contextProperties
        = pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr);
    SetIfGiven(contextProperties, PW_KEY_APP_NAME, identity.appName);
    SetIfGiven(contextProperties, PW_KEY_APP_ICON_NAME, identity.iconName);
    // The context takes over the properties, so they are not freed here. It is made before the
    // thread starts and so needs no lock.
    c->context = pw_context_new(pw_thread_loop_get_loop(c->loop), contextProperties, 0);
    if (!c->context || pw_thread_loop_start(c->loop) != 0) {
        why = "cannot start PipeWire's client";
        return nullptr;
    }

    pw_thread_loop_lock(c->loop);
    // From here on a failure must leave through this: it releases the lock before c is destroyed,
    // because the destructor stops the thread, which cannot be done while holding it. A reason
    // that includes c->error is put together before the unlock.
    const auto fail = [&](std::string reason) {
        why = std::move(reason);
        pw_thread_loop_unlock(c->loop);
        return nullptr;
    };
    c->core = pw_context_connect(c->context, nullptr, 0);
    if (!c->core)
        return fail(std::string("cannot reach the PipeWire server: ") + std::strerror(errno));
    pw_core_add_listener(c->core, &c->coreListener, &CoreEvents(), c.get());
    c->registry = pw_core_get_registry(c->core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(c->registry, &c->registryListener, &RegistryEvents(), c.get());
    // The server answers in order, so once this is done the objects that existed have been
    // announced and sinkSeen can be relied on. The loop is locked, so syncSeq is stored before
    // OnCoreDone can compare it.
    c->syncSeq = pw_core_sync(c->core, PW_ID_CORE, 0);
    if (!c->WaitFor(&Connection::Synced, kAnswerLimit) || c->broken)
        return fail("the PipeWire server does not answer: " + c->error);
    if (!c->sinkSeen)
        return fail("the PipeWire server has no sound output");
    // The registry was needed only to look for a sink. Null keeps the destructor from destroying
    // it a second time.
    spa_hook_remove(&c->registryListener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy *>(c->registry));
    c->registry = nullptr;

    pw_properties *properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
        "Playback", PW_KEY_MEDIA_ROLE, "Game", PW_KEY_NODE_NAME, "vovedad", nullptr);
    SetIfGiven(properties, PW_KEY_APP_NAME, identity.appName);
    SetIfGiven(properties, PW_KEY_APP_ICON_NAME, identity.iconName);
    SetIfGiven(properties, PW_KEY_MEDIA_NAME, identity.streamName);
    SetIfGiven(properties, PW_KEY_NODE_DESCRIPTION, identity.appName);
    // A fraction of a second: 512 and 48000 ask for "512/48000", about 10.7 ms. It is a wish;
    // OnProcess goes by what each buffer requests.
    pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%d/%d", latencyFrames, rate);
    // The stream takes over the properties, as the context did its own.
    c->stream = pw_stream_new(
        c->core, identity.streamName.empty() ? "vovedad" : identity.streamName.c_str(), properties);
    if (!c->stream)
        return fail(std::string("cannot make a PipeWire stream: ") + std::strerror(errno));
    pw_stream_add_listener(c->stream, &c->streamListener, &StreamEvents(), c.get());

    // Has to match what Render writes: interleaved 16-bit samples, left first. The mixer does not
    // resample, so rate must be that of its sounds.
    spa_audio_info_raw format {};
    format.format = SPA_AUDIO_FORMAT_S16;
    format.rate = std::uint32_t(rate);
    format.channels = TSoundMixer::Channels;
    format.position[0] = SPA_AUDIO_CHANNEL_FL;
    format.position[1] = SPA_AUDIO_CHANNEL_FR;
    // The format is built inside this buffer and params points into it, so it must stay until
    // pw_stream_connect has returned.
    std::uint8_t podBuffer[1024];
    spa_pod_builder builder {};
    spa_pod_builder_init(&builder, podBuffer, sizeof podBuffer);
    const spa_pod *params[1]
        = { spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format) };
    // AUTOCONNECT has the stream linked to a sink, MAP_BUFFERS provides the memory OnProcess
    // writes to, and RT_PROCESS calls it on the real-time thread, outside the loop's lock.
    const auto flags = pw_stream_flags(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(c->stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0)
        return fail("the PipeWire server refused the stream");
    // Connecting only begins above; the outcome arrives through OnStateChanged. On a timeout the
    // error text may be empty.
    if (!c->WaitFor(&Connection::Settled, kAnswerLimit) || c->broken)
        return fail("the PipeWire server did not take the stream: " + c->error);
    pw_thread_loop_unlock(c->loop);
    return std::unique_ptr<TPipeWireOutput>(new TPipeWireOutput(std::move(c)));
}

TPipeWireOutput::TPipeWireOutput(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{ }

// Defined here, where Connection is complete, as unique_ptr needs that to delete it.
TPipeWireOutput::~TPipeWireOutput() = default;

bool TPipeWireOutput::Broken() const
{
    return m_connection->broken.load();
}

void TPipeWireOutput::Rest()
{
    // Stream calls from outside the loop's thread need its lock. While inactive the stream asks
    // for no frames, so sounds and fades stand still until Resume.
    pw_thread_loop_lock(m_connection->loop);
    pw_stream_set_active(m_connection->stream, false);
    pw_thread_loop_unlock(m_connection->loop);
}

void TPipeWireOutput::Resume()
{
    pw_thread_loop_lock(m_connection->loop);
    pw_stream_set_active(m_connection->stream, true);
    pw_thread_loop_unlock(m_connection->loop);
}
