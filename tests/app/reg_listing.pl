#!/usr/bin/perl
# Reads a registry text file with the registry editor's parser of hivex (Win::Hivex::Regedit)
# into a mock hive and prints what it would write: each key once, in file order, with its
# values as name, type and data in hex. Two files that list the same are the same settings.
use strict;
use warnings;
use Win::Hivex::Regedit qw(reg_import);

package MockHive;
sub new { my ($class) = @_; return bless { names => [""], parents => [-1], values => [[]], order => [] }, $class; }
sub root { return 0; }
sub node_get_child {
    my ($h, $node, $name) = @_;
    for my $i (0 .. $#{ $h->{names} }) {
        return $i if $h->{parents}[$i] == $node && lc($h->{names}[$i]) eq lc($name);
    }
    return undef;
}
sub node_add_child {
    my ($h, $node, $name) = @_;
    push @{ $h->{names} }, $name;
    push @{ $h->{parents} }, $node;
    push @{ $h->{values} }, [];
    return $#{ $h->{names} };
}
sub node_values { return (); }
sub node_set_values {
    my ($h, $node, $values) = @_;
    $h->{values}[$node] = $values;
    push @{ $h->{order} }, $node;
}
sub path {
    my ($h, $node) = @_;
    return "" if $node == 0;
    my $parent = $h->path($h->{parents}[$node]);
    return $parent eq "" ? $h->{names}[$node] : "$parent\\$h->{names}[$node]";
}

package main;
my $hive = MockHive->new;
open(my $fh, "<", $ARGV[0]) or die "$ARGV[0]: $!";
# Every key goes into the one mock hive; the parents of the first key are made on the way.
my $map = sub {
    my ($path) = @_;
    my $node = 0;
    my @parts = split /\\/, $path;
    pop @parts;
    for my $part (@parts) {
        my $child = $hive->node_get_child($node, $part);
        $node = defined $child ? $child : $hive->node_add_child($node, $part);
    }
    return ($hive, $path);
};
reg_import($fh, $map, encoding => "utf-8");
for my $node (@{ $hive->{order} }) {
    print "[", $hive->path($node), "]\n";
    for my $v (@{ $hive->{values}[$node] }) {
        print "$v->{key}=$v->{t}:", unpack("H*", $v->{value}), "\n";
    }
}
