// Links that virtual tables read through, kept in the process under opaque
// ids: a table is made with only its link's id in its SQL text, so what the
// link holds (a password among it) is in no SQL text and no schema. The
// modules over other sources (odbc/OdbcTableModule.h,
// session/FileLinkModule.h) keep theirs here, one registry each.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace engine {

template <class Link>
class LinkRegistry {
 public:
  // Keeps link until Forget and gives its id (prefix and a number).
  std::string Keep(Link link, std::string_view prefix) {
    auto kept = std::make_shared<const Link>(std::move(link));
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string id = std::string(prefix) + std::to_string(++next_);
    links_.emplace(id, std::move(kept));
    return id;
  }
  // The link of id; null when it was forgotten (or never kept).
  std::shared_ptr<const Link> Find(std::string_view id) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = links_.find(std::string(id));
    return found == links_.end() ? nullptr : found->second;
  }
  void Forget(std::string_view id) {
    const std::lock_guard<std::mutex> lock(mutex_);
    links_.erase(std::string(id));
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Link>> links_;
  unsigned long long next_ = 0;
};

// What the linked tables of one SQLite connection share per source (the
// source's connection, its transaction and savepoints), so that a
// transaction over several of them is one of the source's: found by the
// connection (Shared::db) and matches, made by make when there is none, and
// gone with the last table that holds it.
template <class Shared>
class SharedSources {
 public:
  template <class Matches, class Make>
  std::shared_ptr<Shared> For(sqlite3* db, Matches&& matches, Make&& make) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(sources_, [](const std::weak_ptr<Shared>& source) { return source.expired(); });
    for (const std::weak_ptr<Shared>& weak : sources_) {
      std::shared_ptr<Shared> source = weak.lock();
      if (source && source->db == db && matches(*source)) return source;
    }
    std::shared_ptr<Shared> made = make();
    made->db = db;
    sources_.push_back(made);
    return made;
  }

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<Shared>> sources_;
};

// A module argument as SQLite passes it: a literal's text without its
// quotes (an argument that is no literal as it is).
std::string ModuleArgument(std::string_view argument);

// The id in "... USING <module>('<id>', ...)" of db's TEMP table of the
// name; empty when the table is none of module's.
std::string LinkIdOfTable(sqlite3* db, std::string_view table, std::string_view module);

}  // namespace engine
