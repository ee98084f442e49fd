#pragma once
// The text forms of lazy lists: the list form of their elements ([a,b,c]),
// shown by forcing every element, read into an evaluated list.
#include <string>
#include <string_view>

#include <Platform/List.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

template <class T>
  requires Platform::Showable<T>
struct Platform::Show<Platform::List<T>> {
  static void showsPrec(int, const List<T>& xs, std::string& out) { Platform::showList(toVector(xs), out); }
};

template <class T>
  requires Platform::Readable<T>
struct Platform::Read<Platform::List<T>> {
  static Parses<List<T>> readsPrec(int d, std::string_view s) {
    Parses<List<T>> out;
    for (auto& [xs, rest] : Platform::readListPrec<T>(d, s)) out.emplace_back(fromRange(xs), rest);
    return out;
  }
};
