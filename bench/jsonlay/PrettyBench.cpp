// Pretty-printing one generated document of at least 20 MB of output (it is
// grown 200 subtrees at a time, which gives 34.5 MB: 400 subtrees, 0.7 million
// values; nested objects, arrays, strings with escapes and non-ASCII text,
// integers, decimals, truth values, null), four spaces per level, against
// nlohmann-json's dump(4) and RapidJSON's PrettyWriter. Each side starts from
// its own in-memory form of the same document and writes into a fresh string
// (ours also as the chunks of encodePretty, read as they are produced).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <Data/Json/Encode/Pretty.hpp>

namespace {

namespace P = Data::Json::Encode::Pretty;
using Data::Json::Value;

struct Rng {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

std::string text(Rng& r) {
  static const char* const parts[] = {"alpha", "beta ", "gamma", "\"quoted\"", "tab\there", "line\nbreak",
                                      "back\\slash", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", " ",
                                      "lorem ipsum dolor sit amet", "0123456789", "\x01"};
  std::string s;
  const int n = 1 + r.below(8);
  for (int i = 0; i < n; ++i) s += parts[r.below(14)];
  return s;
}

nlohmann::json scalar(Rng& r) {
  switch (r.below(6)) {
    case 0: return text(r);
    case 1: return static_cast<std::int64_t>(r.next() % 2000000) - 1000000;
    case 2: return static_cast<double>(r.next() % 100000000) / 1000.0;
    case 3: return r.below(2) == 0;
    case 4: return nullptr;
    default: return static_cast<std::int64_t>(r.next() >> 1);
  }
}

nlohmann::json node(Rng& r, int depth) {
  if (depth == 0) return scalar(r);
  switch (r.below(3)) {
    case 0: {
      nlohmann::json o = nlohmann::json::object();
      const int n = 2 + r.below(8);
      for (int i = 0; i < n; ++i) o["key" + std::to_string(r.below(50)) + (i % 3 ? "" : "_x")] = node(r, depth - 1);
      return o;
    }
    case 1: {
      nlohmann::json a = nlohmann::json::array();
      const int n = r.below(10);
      for (int i = 0; i < n; ++i) a.push_back(node(r, depth - 1));
      return a;
    }
    default:
      return scalar(r);
  }
}

Value ours(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::object: {
      std::vector<Data::Json::Member> ms;
      for (const auto& [k, v] : j.items()) ms.emplace_back(Data::Text::Text(k), ours(v));
      return Value(Data::Json::Object::fromList(std::move(ms)));
    }
    case nlohmann::json::value_t::array: {
      std::vector<Value> xs;
      for (const auto& x : j) xs.push_back(ours(x));
      return Value(Data::Json::arrayOf(std::move(xs)));
    }
    case nlohmann::json::value_t::string: return Data::Json::toJSON(j.get<std::string>());
    case nlohmann::json::value_t::boolean: return Data::Json::toJSON(j.get<bool>());
    case nlohmann::json::value_t::number_integer: return Data::Json::toJSON(j.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: return Data::Json::toJSON(j.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float: return Data::Json::toJSON(j.get<double>());
    default: return Value();
  }
}

void rapid(const nlohmann::json& j, rapidjson::Value& out, rapidjson::Document::AllocatorType& a) {
  switch (j.type()) {
    case nlohmann::json::value_t::object:
      out.SetObject();
      for (const auto& [k, v] : j.items()) {
        rapidjson::Value key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()), a);
        rapidjson::Value val;
        rapid(v, val, a);
        out.AddMember(key, val, a);
      }
      return;
    case nlohmann::json::value_t::array:
      out.SetArray();
      for (const auto& x : j) {
        rapidjson::Value val;
        rapid(x, val, a);
        out.PushBack(val, a);
      }
      return;
    case nlohmann::json::value_t::string: {
      const auto& s = j.get_ref<const std::string&>();
      out.SetString(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), a);
      return;
    }
    case nlohmann::json::value_t::boolean: out.SetBool(j.get<bool>()); return;
    case nlohmann::json::value_t::number_integer: out.SetInt64(j.get<std::int64_t>()); return;
    case nlohmann::json::value_t::number_unsigned: out.SetUint64(j.get<std::uint64_t>()); return;
    case nlohmann::json::value_t::number_float: out.SetDouble(j.get<double>()); return;
    default: out.SetNull(); return;
  }
}

struct Doc {
  nlohmann::json n;
  Value v;
  rapidjson::Document r;
  Doc() {
    Rng rng;
    n = nlohmann::json::array();
    while (n.dump(4).size() < 20'000'000) {
      for (int i = 0; i < 200; ++i) n.push_back(node(rng, 6));
    }
    v = ours(n);
    rapid(n, r, r.GetAllocator());
    warmUp();
  }
  // Every writer runs once before any is timed. With glibc keeping freed
  // memory, the heap then holds what each needs, so no side pays the first
  // touch of its pages (about 10 us each, more under load) in its timing:
  // otherwise the first benchmark's first iteration, the only one it runs
  // when it takes over half a second, measures page faults.
  void warmUp() const {
    std::string out;
    P::encodePrettyToTextBuilder(v).runInto(out);
    const auto b = P::encodePretty(v);
    for (Platform::Int i = 0; b.chunk(i); ++i) {
    }
    benchmark::DoNotOptimize(n.dump(4).size());
    rapidjson::StringBuffer sb;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(sb);
    r.Accept(w);
  }
};

const Doc& doc() {
  static const Doc d;
  return d;
}

void BM_Pretty_Ours(benchmark::State& st) {
  const Doc& d = doc();
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::string out;
    P::encodePrettyToTextBuilder(d.v).runInto(out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(bytes * st.iterations()));
}

void BM_Pretty_OursChunks(benchmark::State& st) {
  const Doc& d = doc();
  std::size_t bytes = 0;
  for (auto _ : st) {
    const auto b = P::encodePretty(d.v);
    bytes = 0;
    for (Platform::Int i = 0; const std::string* c = b.chunk(i); ++i) bytes += c->size();
    benchmark::DoNotOptimize(bytes);
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(bytes * st.iterations()));
}

void BM_Pretty_Nlohmann(benchmark::State& st) {
  const Doc& d = doc();
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::string out = d.n.dump(4);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(bytes * st.iterations()));
}

void BM_Pretty_RapidJSON(benchmark::State& st) {
  const Doc& d = doc();
  std::size_t bytes = 0;
  for (auto _ : st) {
    rapidjson::StringBuffer sb;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(sb);
    d.r.Accept(w);
    bytes = sb.GetSize();
    benchmark::DoNotOptimize(sb.GetString());
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(bytes * st.iterations()));
}

BENCHMARK(BM_Pretty_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pretty_OursChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pretty_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pretty_RapidJSON)->Unit(benchmark::kMillisecond);

}  // namespace
