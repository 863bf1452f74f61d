#ifndef TESTS_SUPPORT_TAVIARGUMENTS_H
#define TESTS_SUPPORT_TAVIARGUMENTS_H

// A command line as main receives it: "tavi" (unless the words name their own program), then
// the words, as a writable, null-ended argument vector that lives as long as this object.

#include <string>
#include <vector>

class TaviArguments {
public:
    explicit TaviArguments(const std::vector<std::string>& arguments, bool withProgramName = true) {
        if (withProgramName) {
            m_words.push_back("tavi");
        }
        m_words.insert(m_words.end(), arguments.begin(), arguments.end());
        for (std::string& word : m_words) {
            m_argv.push_back(&word[0]);
        }
        m_argv.push_back(nullptr);
    }
    TaviArguments(const TaviArguments&) = delete;
    TaviArguments& operator=(const TaviArguments&) = delete;

    int argc() const { return static_cast<int>(m_words.size()); }
    char** argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_words;
    std::vector<char*> m_argv;
};

#endif
