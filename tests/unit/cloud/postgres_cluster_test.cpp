// The stand-in's database cluster: real PostgreSQL, seeded like the hosted
// platform, so that migrations run as they would there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "postgres_cluster.h"

namespace lumra::test {
namespace {

using fakes::PostgresCluster;
using Tables = std::vector<std::string>;

// A migration as the rule library asks for one: tables owned by auth.users,
// row-level security with policies on auth.uid(), a storage policy.
constexpr const char* kInit = R"sql(
create table public.notes (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  body text not null
);
alter table public.notes enable row level security;
create policy "own notes" on public.notes for select to authenticated using (user_id = auth.uid());
create policy "own uploads" on storage.objects for insert to authenticated
  with check (bucket_id = 'photos' and (storage.foldername(name))[1] = auth.uid()::text);
grant select on public.notes to anon, authenticated;
)sql";

class PostgresClusterTest : public ::testing::Test {
protected:
    // One cluster for the cases of a run; a failed start fails every case
    // (a failure in SetUpTestSuite would only mark them skipped).
    static void SetUpTestSuite() {
        auto started = PostgresCluster::start();
        if (started.ok()) cluster_ = std::move(started).value().release();
        else startError_ = started.error();
    }
    static void TearDownTestSuite() {
        delete cluster_;
        cluster_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(cluster_, nullptr) << startError_; }

    static inline PostgresCluster* cluster_ = nullptr;
    static inline std::string startError_;
};

TEST_F(PostgresClusterTest, RunsAHostedPlatformMigrationInAFreshBackend) {
    ASSERT_TRUE(cluster_->createDatabase("b_fresh").ok());
    EXPECT_EQ(cluster_->publicTables("b_fresh").value(), Tables{});

    const auto applied = cluster_->execute("b_fresh", kInit);
    ASSERT_TRUE(applied.ok()) << applied.error();
    EXPECT_EQ(cluster_->publicTables("b_fresh").value(), Tables{"notes"});

    // Row-level security holds for the platform's roles.
    const auto seen = cluster_->execute("b_fresh", R"sql(
insert into auth.users (id) values ('00000000-0000-0000-0000-000000000001');
insert into public.notes (user_id, body) values ('00000000-0000-0000-0000-000000000001', 'mine');
set local role authenticated;
select set_config('request.jwt.claim.sub', '00000000-0000-0000-0000-000000000002', true);
do $$ begin
  if (select count(*) from public.notes) <> 0 then raise exception 'another user sees the note'; end if;
end $$;
)sql");
    EXPECT_TRUE(seen.ok()) << seen.error();
}

TEST_F(PostgresClusterTest, AFailingMigrationReportsPostgresReasonAndAppliesNothing) {
    ASSERT_TRUE(cluster_->createDatabase("b_broken").ok());
    const auto failed = cluster_->execute("b_broken", "create table public.a (id int);\ncreate table public.b (id nosuchtype);");
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("type \"nosuchtype\" does not exist"), std::string::npos) << failed.error();
    EXPECT_EQ(cluster_->publicTables("b_broken").value(), Tables{});
}

TEST_F(PostgresClusterTest, ADroppedBackendIsGone) {
    ASSERT_TRUE(cluster_->createDatabase("b_dropped").ok());
    ASSERT_TRUE(cluster_->dropDatabase("b_dropped").ok());
    const auto gone = cluster_->execute("b_dropped", "select 1");
    ASSERT_FALSE(gone.ok());
    EXPECT_NE(gone.error().find("does not exist"), std::string::npos) << gone.error();
}

}  // namespace
}  // namespace lumra::test
