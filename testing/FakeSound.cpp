// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/FakeSound.h"

// Owned jointly by the service and each player, so the log lives until the last of them is gone.
struct FakeSoundService::Records
{
    struct Player
    {
        std::string fileName;
        bool playing = false;
    };

    std::vector<std::string> opened;
    std::vector<std::string> started;
    // Keyed by file name, with the message to throw as the value.
    std::map<std::string, std::string> failures;
    // Only ever grows, so a player's index stays valid for the life of the records.
    std::vector<Player> players;
    int rests = 0;
};

namespace {

// Finds its state by index and not by pointer, because a later Open may make the vector move its
// elements.
class FakeSoundPlayer : public ISoundPlayer
{
public:
    FakeSoundPlayer(std::shared_ptr<FakeSoundService::Records> records, std::size_t index)
        : m_records(std::move(records))
        , m_index(index)
    { }

    void Play() override
    {
        auto &player = m_records->players[m_index];
        // Returning before the log entry keeps one entry per start: two Plays in a row log one,
        // Play, Finish, Play logs two.
        if (player.playing)
            return;
        player.playing = true;
        m_records->started.push_back(player.fileName);
    }

    bool IsPlaying() const override { return m_records->players[m_index].playing; }
    const std::string &FileName() const override { return m_records->players[m_index].fileName; }

private:
    std::shared_ptr<FakeSoundService::Records> m_records;
    std::size_t m_index;
};

} // namespace

FakeSoundService::FakeSoundService()
    : m_records(std::make_shared<Records>())
{ }

FakeSoundService::~FakeSoundService() = default;

std::unique_ptr<ISoundPlayer> FakeSoundService::Open(const std::string &fileName)
{
    // Logged before the failure check, so that a refused Open is seen too.
    m_records->opened.push_back(fileName);
    if (const auto failure = m_records->failures.find(fileName);
        failure != m_records->failures.end())
        throw ESoundOpenError(failure->second);
    m_records->players.push_back({ fileName, false });
    // The new entry is the last one: the third player gets index 2. Opening a file twice gives two
    // players that play independently.
    return std::make_unique<FakeSoundPlayer>(m_records, m_records->players.size() - 1);
}

std::vector<std::string> FakeSoundService::Opened() const
{
    return m_records->opened;
}

// Holds for every later Open of that name; a second call replaces the message. Players already
// open are unaffected.
void FakeSoundService::FailOpen(const std::string &fileName, const std::string &message)
{
    m_records->failures[fileName] = message;
}

std::vector<std::string> FakeSoundService::Started() const
{
    return m_records->started;
}

void FakeSoundService::FinishAll()
{
    for (auto &player : m_records->players)
        player.playing = false;
}

void FakeSoundService::Finish(const std::string &fileName)
{
    // Goes through the whole list, as several players may have the same file.
    for (auto &player : m_records->players) {
        if (player.fileName == fileName)
            player.playing = false;
    }
}

void FakeSoundService::ClearLog()
{
    m_records->started.clear();
}

void FakeSoundService::Rest()
{
    ++m_records->rests;
}

int FakeSoundService::Rests() const
{
    return m_records->rests;
}
