/*
 * Builds and prints call-site chains as immutable linked lists: each push allocates a new head
 * node pointing at the old chain, so chains share their tails and copies are cheap. A frozen chain
 * gives itself back from every push. fromCaller keeps the captured file name alive for the site's
 * views.
 */
#include <Platform/CallStack.hpp>

#include <string>

namespace Platform {

CallStack CallStack::fromCaller(std::string_view function, const std::source_location& where) {
  CallSite site;
  site.function = std::string(function);
  // The file name is copied into a shared string; loc.file views it, and moving the pointer into
  // ownedFile keeps that view valid however the site is copied.
  auto file = std::make_shared<const std::string>(where.file_name());
  // Empty package and module mean render prints no " in " suffix, and equal start and end print no
  // range.
  site.loc = SrcLoc{"", "", *file, static_cast<int>(where.line()), static_cast<int>(where.column()),
                    static_cast<int>(where.line()), static_cast<int>(where.column())};
  site.ownedFile = std::move(file);
  return CallStack().push(std::move(site));
}

CallStack CallStack::push(std::string_view function, const SrcLoc& loc) const {
  if (frozen_) return *this;
  return push(CallSite{std::string(function), loc, nullptr});
}

CallStack CallStack::push(CallSite site) const {
  if (frozen_) return *this;
  CallStack out;
  // The old chain is left as it is, so it and the new one share every node below the head.
  out.node_ = std::make_shared<const Node>(Node{std::move(site), node_});
  return out;
}

CallStack CallStack::freeze() const {
  CallStack out = *this;
  out.frozen_ = true;
  return out;
}

std::vector<CallSite> CallStack::entries() const {
  std::vector<CallSite> out;
  // Each copied site carries its ownedFile pointer, so the returned views stay valid after the
  // chain goes.
  for (const Node* n = node_.get(); n; n = n->next.get()) out.push_back(n->site);
  return out;
}

std::string CallStack::render() const {
  std::string out;
  for (const Node* n = node_.get(); n; n = n->next.get()) {
    const SrcLoc& l = n->site.loc;
    out += "  ";
    out += n->site.function;
    out += ", called at ";
    out += l.file;
    out += ':' + std::to_string(l.startLine) + ':' + std::to_string(l.startCol);
    // A span from 3:5 to 3:9 prints as "file:3:5-3:9"; a single point prints "file:3:5".
    if (l.endLine != l.startLine || l.endCol != l.startCol)
      out += '-' + std::to_string(l.endLine) + ':' + std::to_string(l.endCol);
    if (!l.package.empty() || !l.module.empty()) {
      out += " in ";
      out += l.package;
      out += ':';
      out += l.module;
    }
    out += '\n';
  }
  return out;
}

}  // namespace Platform
