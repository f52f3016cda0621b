#pragma once
// Production plans made from the production requests: every open request whose date into
// production lies in a span of days (and whose customer is among those chosen) becomes a row
// of the plan of its day; a day's plans are numbered day number since 31.12.2004 (four places)
// and a sequence (two places), 200 rows each, and the requests of one product, centre and
// order of a day make one row. The run writes the work files =plhl.wrk and =plra.wrk (the new
// plans, for AppendAndSortPlans) and =skpnv.vyb (the requests with their plans, for
// MarkRequestsPlanned); the caller holds the planning lock RMxxx.DTA exclusively.
#include <string>
#include <vector>

struct tPlanSelection {
    std::string First, Last;             // YYMMDD, inclusive
    std::vector<std::string> Customers;  // entries of five characters, "*" any character; none: all
};

// The whole run: the request file checked, the span and the customers asked for, the plans
// built.
void CreatePlansFromRequests();
// The plans of the selection. A span or a day that plan numbers cannot hold (a day past 9999
// or more than 100 plans a day) is refused with nothing written but the old work files
// deleted; so is a failed sort. Sets PLOD, PLDO and PL20 when requests were selected.
void BuildPlansFromRequests(const tPlanSelection& selection);
// At start-up: the temporaries of the work files that a run cut off before their renames left
// in this workstation's folder.
void RemovePlanWorkFileLeftovers();
// The customer number passes the entries: no entries, an entry equal to it right-aligned in
// five characters, or one whose every character is "*" or the number's.
bool RequestCustomerSelected(int customer, const std::vector<std::string>& entries);
// The plan name of a date into production (YYMMDD): DD.MM.YY, two blanks and the weekday.
std::string PlanName(const std::string& date);
