#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class Utterance;

/// The one thread that calls espeak-ng, for every voice object: espeak-ng keeps global
/// state. It initialises the engine on request and synthesises utterances in the order
/// they were queued, chunk by chunk, in espeak-ng's synchronous (retrieval) mode.
class EspeakEngine {
public:
    static EspeakEngine& instance();

    /// Starts the thread and espeak-ng's initialisation, without waiting.
    void warmUp();
    /// Waits until espeak-ng is initialised and returns its sample rate. Throws EOleSysError
    /// naming the cause when it cannot start; the next call tries again.
    int ready();
    /// Where espeak-ng's data lives; empty for its own default. Takes effect at the next ready().
    void setDataPath(const QString& path);
    /// Queues an utterance for synthesis; returns at once.
    void synthesise(std::shared_ptr<Utterance> utterance);

    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;

private:
    enum class State { Idle, Initialising, Ready, Failed };

    EspeakEngine() = default;
    ~EspeakEngine();

    void startLocked();
    void requestInitLocked();
    void run();
    void initialise();
    void speak(Utterance& utterance);

    std::mutex mutex;
    std::condition_variable wakeUp;
    std::condition_variable stateChanged;
    std::thread thread;
    bool stopping = false;
    bool initRequested = false;
    State state = State::Idle;
    QString failure;
    QString dataPath;
    bool dataPathChanged = false;
    int sampleRate = 0;
    std::deque<std::shared_ptr<Utterance>> queue;
    std::shared_ptr<Utterance> active;  // the one being synthesised
    bool espeakInitialised = false;     // engine thread only
};
