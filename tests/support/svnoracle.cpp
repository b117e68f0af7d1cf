#include "support/svnoracle.h"

#include <apr_general.h>
#include <svn_config.h>
#include <svn_error.h>
#include <svn_pools.h>
#include <svn_repos.h>
#include <svn_string.h>

#include <cstdlib>

// Subversion's own line parser, exported by libsvn_subr 1.10 and later but declared only in its
// private headers: the public API forgets a section that holds no option, and svnserve's
// parser still opens it. These are the declarations of svn_config_private.h.
extern "C" {
typedef struct svn_config__constructor_t svn_config__constructor_t;
typedef svn_error_t* (*svn_config__open_section_fn)(void* baton, svn_stringbuf_t* section);
typedef svn_error_t* (*svn_config__close_section_fn)(void* baton, svn_stringbuf_t* section);
typedef svn_error_t* (*svn_config__add_value_fn)(void* baton, svn_stringbuf_t* section,
                                                 svn_stringbuf_t* option, svn_stringbuf_t* value);
svn_config__constructor_t* svn_config__constructor_create(
    svn_config__open_section_fn open_section_callback,
    svn_config__close_section_fn close_section_callback,
    svn_config__add_value_fn add_value_callback, apr_pool_t* result_pool);
svn_error_t* svn_config__parse_stream(svn_stream_t* stream, svn_config__constructor_t* constructor,
                                      void* constructor_baton, apr_pool_t* scratch_pool);
}

namespace orvane::test::svn {
namespace {

// APR once per process; every call works in a pool of its own that goes with the call.
struct Pool {
    Pool() {
        static const bool initialised = [] {
            if (apr_initialize() != APR_SUCCESS) std::abort();
            std::atexit(apr_terminate);
            // svnserve aborts where the library's own assertions fail; the oracle reports
            // them as the error they are, so that a test can go on.
            svn_error_set_malfunction_handler(svn_error_raise_on_malfunction);
            return true;
        }();
        (void)initialised;
        pool = svn_pool_create(nullptr);
    }
    ~Pool() { svn_pool_destroy(pool); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    apr_pool_t* pool;
};

svn_stream_t* streamof(std::string_view bytes, apr_pool_t* pool) {
    return svn_stream_from_stringbuf(svn_stringbuf_ncreate(bytes.data(), bytes.size(), pool), pool);
}

// The whole chain, outermost first, so that a report shows the line Subversion names.
std::string messagesof(svn_error_t* error) {
    std::string text;
    for (svn_error_t* link = error; link; link = link->child) {
        char buffer[512];
        const char* message =
            link->message ? link->message : svn_strerror(link->apr_err, buffer, sizeof buffer);
        if (!text.empty()) text += ": ";
        text += message;
    }
    svn_error_clear(error);
    return text;
}

// When a line begins with "=" or ":" (after the CRs that the parser drops there), Subversion
// 1.14 looks for the end of the empty name before the start of its buffer: what it reads then
// is memory it does not own, and it may crash. Such a file gets no verdict from the library;
// it counts as refused, and the core must never write one.
std::optional<std::string> namelessoption(std::string_view bytes) {
    std::size_t start = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    for (std::size_t line = 1;; ++line) {
        std::size_t first = start;
        while (first < bytes.size() && bytes[first] == '\r') ++first;
        if (first < bytes.size() && (bytes[first] == '=' || bytes[first] == ':'))
            return "line " + std::to_string(line) +
                   ": an option without a name, which Subversion reads outside its buffer";
        const auto end = bytes.find('\n', start);
        if (end == std::string_view::npos) return std::nullopt;
        start = end + 1;
    }
}

std::optional<std::string> parseauthz(std::string_view bytes, svn_authz_t** authz,
                                      apr_pool_t* pool) {
    if (auto nameless = namelessoption(bytes)) return nameless;
    svn_error_t* error =
        svn_repos_authz_parse2(authz, streamof(bytes, pool), nullptr, nullptr, nullptr, pool, pool);
    if (error) return messagesof(error);
    return std::nullopt;
}

bool granted(svn_authz_t* authz, const AccessQuestion& question, svn_repos_authz_access_t need,
             apr_pool_t* pool) {
    svn_boolean_t result = FALSE;
    svn_error_t* error = svn_repos_authz_check_access(
        authz, question.repository.c_str(), question.path.c_str(),
        question.user ? question.user->c_str() : nullptr, need, &result, pool);
    // A question the library cannot answer is a fault of the test, not of the file.
    if (error) {
        messagesof(error);
        std::abort();
    }
    return result;
}

// svn_config compares names after folding ASCII letters only.
std::string folded(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// What the parser hands over, straight into the reading: whether it opens a [users] section,
// and the options of every such section.
svn_error_t* collectsection(void* baton, svn_stringbuf_t* section) {
    if (folded(std::string(section->data, section->len)) == SVN_CONFIG_SECTION_USERS)
        static_cast<PasswdReading*>(baton)->hasusers = true;
    return SVN_NO_ERROR;
}

svn_error_t* collectoption(void* baton, svn_stringbuf_t* section, svn_stringbuf_t* option,
                           svn_stringbuf_t*) {
    if (folded(std::string(section->data, section->len)) == SVN_CONFIG_SECTION_USERS)
        static_cast<PasswdReading*>(baton)->written.emplace_back(option->data, option->len);
    return SVN_NO_ERROR;
}

svn_boolean_t collectname(const char* name, const char*, void* baton, apr_pool_t*) {
    static_cast<std::vector<std::string>*>(baton)->push_back(name);
    return TRUE;
}

}  // namespace

std::optional<std::string> authzerror(std::string_view bytes) {
    Pool scope;
    svn_authz_t* authz = nullptr;
    return parseauthz(bytes, &authz, scope.pool);
}

std::optional<std::vector<std::string>> authzaccess(std::string_view bytes,
                                                    const std::vector<AccessQuestion>& questions) {
    Pool scope;
    svn_authz_t* authz = nullptr;
    if (parseauthz(bytes, &authz, scope.pool)) return std::nullopt;
    std::vector<std::string> answers;
    for (const auto& question : questions) {
        const bool read = granted(authz, question, svn_authz_read, scope.pool);
        const bool write = granted(authz, question, svn_authz_write, scope.pool);
        answers.push_back(read && write ? "rw" : read ? "r" : write ? "w" : "no");
    }
    return answers;
}

PasswdReading readpasswd(std::string_view bytes, const std::vector<std::string>& names) {
    Pool scope;
    PasswdReading reading;
    if ((reading.error = namelessoption(bytes))) return reading;
    svn_config_t* config = nullptr;
    // svnserve's config pool parses the password file with case-insensitive names.
    svn_error_t* error =
        svn_config_parse(&config, streamof(bytes, scope.pool), FALSE, FALSE, scope.pool);
    if (error) {
        reading.error = messagesof(error);
        return reading;
    }
    error = svn_config__parse_stream(
        streamof(bytes, scope.pool),
        svn_config__constructor_create(collectsection, nullptr, collectoption, scope.pool),
        &reading, scope.pool);
    if (error) std::abort();  // the same parser has just accepted these bytes
    svn_config_enumerate2(config, SVN_CONFIG_SECTION_USERS, collectname, &reading.users,
                          scope.pool);
    for (const auto& name : names) {
        const char* value = nullptr;
        // What svnserve's password check does with the name the client sent.
        svn_config_get(config, &value, SVN_CONFIG_SECTION_USERS, name.c_str(), nullptr);
        reading.passwords.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    return reading;
}

}  // namespace orvane::test::svn
